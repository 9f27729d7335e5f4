// The UI side of one bridge call without a web engine: key check, parse, token, admission,
// the service's answer and the reply envelope, as the channel runs it for every page message.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "context/admin_addresses.hpp"
#include "context/app_context.hpp"
#include "context/grant_table.hpp"
#include "context/origin.hpp"
#include "context/permission_catalogs.hpp"
#include "platform/bridge/command_router.hpp"
#include "platform/bridge/document_tokens.hpp"
#include "platform/bridge/reply_envelope.hpp"

namespace brivelta::platform::bridge {
namespace {

// An AppHandle that offers only the app context, with a grant table built from the permission
// catalogs and the two admin addresses. Every other platform request fails or returns nothing, so
// the router can judge and answer calls while no window, menu or tray exists.
class ContextOnlyApp final : public AppHandle {
public:
    ContextOnlyApp() {
        auto table = context::build_grant_table(context::build_permission_catalogs(),
                                                {context::kAdminProductionAddress, context::kAdminDevelopmentAddress});
        // If the grant table cannot be built, the context keeps the table it was constructed with,
        // and the reply check after the loop reports the run.
        if (table) context_.grant_table = std::move(*table);
    }
    const context::AppContext& context() const override { return context_; }
    std::shared_ptr<Webview> webview(std::string_view) override { return nullptr; }
    std::optional<Image> default_window_icon() const override { return std::nullopt; }
    Result<std::filesystem::path> app_data_dir() const override { return fail("none"); }
    Result<std::shared_ptr<MenuItem>> create_menu_item(std::string, std::string, bool) override { return fail("none"); }
    Result<std::shared_ptr<Menu>> create_menu() override { return fail("none"); }
    Status build_tray(TraySpec) override { return fail("none"); }
    Status request_exit(int) override { return {}; }
    void cleanup_and_exit(int) override {}

private:
    context::AppContext context_;
};

// Answers "version" with a constant, as the app service does.
class VersionService final : public Service {
public:
    std::string_view name() const override { return "app"; }
    Status setup(AppHandle&) override { return {}; }
    // Returns false for any command but "version", declining it; the name "app" is what the
    // service lookup in the route matches.
    bool handle(ServiceCall& call) override {
        if (call.command != "version") return false;
        call.responder.resolve(Json("0.1.0"));
        return true;
    }
};

// The app, service, handler and origin are static, so they are built once and shared by both
// captured pages. The handler declines every application command, so only the built-in
// "plugin:app|version" can be answered.
void BM_RouteVersionCall(benchmark::State& state, const char* page_url) {
    static ContextOnlyApp app;
    static VersionService service;
    static const CommandHandler handler = [](Invocation&) { return false; };
    // The dereference needs local_origin_of to yield an origin for this address.
    static const context::Origin local_origin = *context::local_origin_of("shell://localhost");
    const std::string key(64, 'k');
    // The token source always gives 64 't's, so hello hands that token to the document committed
    // at page_url. value_or leaves an empty token if hello gives none, and the reply check then
    // catches the unanswered run.
    DocumentTokens documents([]() -> Result<std::string> { return std::string(64, 't'); });
    documents.committed(page_url);
    const std::string token = documents.hello().value_or("");
    // The key opens the message, and cmd names the family "app" and the command "version".
    const std::string message =
        R"({"key":")" + key + R"(","token":")" + token + R"(","cmd":"plugin:app|version","args":{},"options":null})";
    const RouteContext route{key,
                             &documents,
                             "main",
                             nullptr,
                             &app,
                             &handler,
                             [](std::string_view family) -> Service* { return family == "app" ? &service : nullptr; },
                             &local_origin};
    // Each iteration overwrites reply with the envelope of that call's answer.
    std::string reply;
    for (auto _ : state) {
        route_message(message, route,
                      [&reply](bool resolved, const Json& value) { reply = reply_envelope(resolved, value); });
        benchmark::DoNotOptimize(reply);
    }
    // Only the last reply is checked: anything other than the resolved "0.1.0" envelope, such as a
    // refused or dropped call, marks the benchmark as failed.
    if (reply != R"({"ok":true,"value":"0.1.0"})") state.SkipWithError("unexpected reply");
}
BENCHMARK_CAPTURE(BM_RouteVersionCall, production_site, "https://admin.brivelta.ru/calendar?day=2024-05-01");
BENCHMARK_CAPTURE(BM_RouteVersionCall, start_page, "shell://localhost/");

}  // namespace
}  // namespace brivelta::platform::bridge
