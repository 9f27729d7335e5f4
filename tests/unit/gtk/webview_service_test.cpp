// The webview service's inspector command: only a development build opens developer tools.

#include <gtest/gtest.h>

#include <source_location>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "platform/gtk/gtk_services.hpp"
#include "platform/gtk/gtk_app.hpp"

namespace brivelta::platform::gtk {
namespace {

// answered stays false unless the responder is called, so a command that never responds can be
// told apart from a refusal.
struct Answer {
    bool answered = false;
    bool resolved = false;
    Json value;
};

// Each call makes a fresh service with the given flag and sends the toggle command with an empty
// object; the responder writes into the local answer by reference, which handle is expected to do
// before it returns.
Answer toggle_devtools(GtkApp& app, bool developer_tools) {
    auto service = create_webview_service(app, developer_tools);
    Answer answer;
    ServiceCall call{"internal_toggle_devtools",
                     Json::object(),
                     nullptr,
                     &app,
                     Responder([&](bool resolved, Json value) {
                         answer = {true, resolved, std::move(value)};
                     }),
                     {}};
    // true means the service takes this command, whatever its answer.
    EXPECT_TRUE(service->handle(call));
    return answer;
}

TEST(WebviewService, DeveloperToolsOnlyInDevelopmentBuilds) {
    auto app = GtkApp::create(
        context::build_app_context(context::embedded_asset_table(), std::source_location::current()), AppParts{});
    ASSERT_TRUE(app) << app.error().text;

    // Without developer tools the command is refused before the service looks for any web view.
    const Answer refused = toggle_devtools(**app, false);
    EXPECT_TRUE(refused.answered);
    EXPECT_FALSE(refused.resolved);
    EXPECT_EQ(refused.value, "developer tools are only available in development builds");

    // A development build goes on to find the web view (there is none here).
    const Answer development = toggle_devtools(**app, true);
    EXPECT_FALSE(development.resolved);
    EXPECT_EQ(development.value, "the calling web view is gone");
}

}  // namespace
}  // namespace brivelta::platform::gtk
