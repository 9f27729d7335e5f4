// Every built-in service that keeps page listeners keeps them per document: bounded, and freed
// when the service registry hears that the document is gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "platform/bridge/page_events.hpp"
#include "platform/services/builtin_services.hpp"
#include "platform/services/notification_service.hpp"
#include "platform/services/service_registry.hpp"
#include "support/recording_platform.hpp"

namespace brivelta::platform::services {
namespace {

class IdleQueue final : public NotificationQueue {
public:
    void post(Job) override {}
    std::vector<Job> withdraw(const std::optional<std::vector<std::int32_t>>&) override { return {}; }
    std::vector<Note> queued_notes() const override { return {}; }
};

class ListenerRegistries : public ::testing::Test {
protected:
    void SetUp() override {
        platform_.state.context = std::make_unique<context::AppContext>();
        platform_.state.handle.add_window("main");
        std::vector<std::unique_ptr<Service>> builtin;
        builtin.push_back(create_app_service(platform_.state.handle));
        builtin.push_back(create_event_service(platform_.state.handle));
        builtin.push_back(create_notification_service(
            [](std::string, NotificationQueue::EventHandler) -> Result<std::unique_ptr<NotificationQueue>> {
                return std::make_unique<IdleQueue>();
            }));
        registry_ = ServiceRegistry(std::move(builtin), {});
        ASSERT_TRUE(registry_.find("notification")->setup(platform_.state.handle));
    }
    // Registers as document on main: the refusal text, or empty when it was accepted.
    std::string registers(std::string_view family, const std::string& command, const std::string& event,
                          const std::string& document) {
        std::string refusal = "unanswered";
        ServiceCall call{command,
                         Json{{"event", event}},
                         platform_.state.handle.webview("main"),
                         &platform_.state.handle,
                         Responder([&](bool resolved, const Json& value) {
                             refusal = resolved ? std::string() : value.get<std::string>();
                         }),
                         document};
        EXPECT_TRUE(registry_.find(family)->handle(call));
        return refusal;
    }

    testing::RecordingPlatform platform_;
    ServiceRegistry registry_;
};

TEST_F(ListenerRegistries, EachServiceBoundsADocumentsListenersAndFreesThemWithIt) {
    struct Case {
        std::string family;
        std::string command;
    };
    const std::vector<Case> cases{
        {"app", "register_listener"}, {"event", "listen"}, {"notification", "register_listener"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // Distinct names: the app service keeps each event once per document.
        for (std::size_t i = 0; i < bridge::kMaxListenersPerDocument; ++i) {
            ASSERT_EQ(registers(c.family, c.command, "e" + std::to_string(i), "doc-a"), "");
        }
        EXPECT_EQ(registers(c.family, c.command, "late", "doc-a"),
                  "too many " + c.family + " listeners in this page: the limit is 1024");
        EXPECT_EQ(registers(c.family, c.command, "late", "doc-b"), "");

        registry_.document_ended("main", "doc-a");
        // Room again under that token: nothing of the document is held any more.
        EXPECT_EQ(registers(c.family, c.command, "late", "doc-a"), "");
    }
    // The app service keeps an event once, so repeating it costs nothing.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(registers("app", "register_listener", "same", "doc-c"), "");
}

}  // namespace
}  // namespace brivelta::platform::services
