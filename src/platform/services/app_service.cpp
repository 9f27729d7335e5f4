// The app service: what the program is (name, version, identifier) and what the shell under it
// is and can do; app listeners are kept for the page that registered them (no application event
// exists on the desktop, so none is ever delivered).

#include <memory>

#include "context/app_context.hpp"
#include "context/semver.hpp"
#include "platform/bridge/page_events.hpp"
#include "platform/command_arguments.hpp"
#include "platform/os/os.hpp"
#include "platform/services/builtin_services.hpp"
#include "platform/services/table_service.hpp"

#ifndef BRIVELTA_SHELL_VERSION
#error "the build defines BRIVELTA_SHELL_VERSION"
#endif

namespace brivelta::platform::services {
namespace {

// A program installed by the system's package manager lives under /usr; anything else was
// started from where it was built or unpacked.
Json bundle_type() {
    const auto self = os::executable_path();
    if (self && self->string().starts_with("/usr/")) return "deb";
    return nullptr;
}

// register_listener and remove_listener: the event the call names joins or leaves the calling
// document's set.
TableService::Command listener_change(std::shared_ptr<bridge::ListenerBook> listeners, bool joins) {
    return [listeners = std::move(listeners), joins](const ServiceCall& call) -> Result<Json> {
        auto event = CommandArguments(call).text("event");
        if (!event) return std::unexpected(event.error());
        if (!joins) {
            listeners->remove(call, *event);
        } else if (!listeners->has(call, *event)) {
            if (auto added = listeners->add(call, std::move(*event)); !added) return std::unexpected(added.error());
        }
        return nullptr;
    };
}

class AppService final : public TableService {
public:
    AppService(std::map<std::string, Command, std::less<>> commands, std::shared_ptr<bridge::ListenerBook> book)
        : TableService("app", std::move(commands)), book_(std::move(book)) {}
    void document_ended(std::string_view webview, std::string_view document) override {
        book_->document_ended(webview, document);
    }

private:
    std::shared_ptr<bridge::ListenerBook> book_;
};

}  // namespace

std::unique_ptr<Service> create_app_service(AppHandle& app) {
    using Args = const ServiceCall&;
    auto listeners = std::make_shared<bridge::ListenerBook>("app");
    std::map<std::string, TableService::Command, std::less<>> commands{
        {"version", [&app](Args) -> Result<Json> { return context::to_string(app.context().package.version); }},
        {"name", [&app](Args) -> Result<Json> { return app.context().package.name; }},
        {"identifier", [&app](Args) -> Result<Json> { return app.context().config.identifier; }},
        {"shell_version", [](Args) -> Result<Json> { return BRIVELTA_SHELL_VERSION; }},
        {"supports_multiple_windows", [](Args) -> Result<Json> { return true; }},
        {"bundle_type", [](Args) -> Result<Json> { return bundle_type(); }},
        {"register_listener", listener_change(listeners, true)},
        {"remove_listener", listener_change(listeners, false)},
    };
    return std::make_unique<AppService>(std::move(commands), std::move(listeners));
}

}  // namespace brivelta::platform::services
