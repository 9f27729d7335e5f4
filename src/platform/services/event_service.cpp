// The event service: pages listen to named events and emit them, to every listener or to the
// listeners of one web view. Listeners live in the page; the service knows which web view
// listens to which event under which id and delivers by calling the page's dispatcher.

#include <cstdint>
#include <vector>

#include "platform/bridge/page_events.hpp"
#include "platform/command_arguments.hpp"
#include "platform/services/builtin_services.hpp"
#include "platform/services/table_service.hpp"

namespace brivelta::platform::services {
namespace {

struct Registry {
    std::uint64_t next_id = 1;
    std::vector<bridge::PageListener> listeners;
};

bool valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

Result<std::string> event_name(const ServiceCall& call) {
    auto name = CommandArguments(call).text("event");
    if (!name) return name;
    if (!valid_event_name(*name)) {
        return fail("invalid event name `" + *name + "`: use letters, digits, '-', '/', ':' and '_'");
    }
    return name;
}

void deliver(AppHandle& app, const Registry& registry, const std::string& event, const Json& payload,
             const std::string* only_webview) {
    for (const bridge::PageListener& listener : registry.listeners) {
        if (listener.event != event) continue;
        if (only_webview && listener.webview != *only_webview) continue;
        if (const auto view = app.webview(listener.webview)) bridge::dispatch_page_event(*view, listener, payload);
    }
}

}  // namespace

std::unique_ptr<Service> create_event_service(AppHandle& app) {
    using Args = const ServiceCall&;
    auto registry = std::make_shared<Registry>();
    std::map<std::string, TableService::Command, std::less<>> commands{
        {"listen",
         [registry](Args call) -> Result<Json> {
             auto event = event_name(call);
             if (!event) return std::unexpected(event.error());
             if (!call.webview) return fail("listen needs a calling web view");
             // A target that is not a text is no target: the caller listens itself.
             std::string label = CommandArguments(call).text_if_present("target").value_or(call.webview->label());
             const std::uint64_t id = registry->next_id++;
             registry->listeners.push_back(bridge::PageListener{"event", id, *event, std::move(label)});
             return id;
         }},
        {"unlisten",
         [registry](Args call) -> Result<Json> {
             auto event = event_name(call);
             if (!event) return std::unexpected(event.error());
             const auto wanted = CommandArguments(call).unsigned_number("event_id");
             if (!wanted) return std::unexpected(wanted.error());
             std::erase_if(registry->listeners,
                           [&](const bridge::PageListener& l) { return l.id == *wanted && l.event == *event; });
             return nullptr;
         }},
        {"emit",
         [&app, registry](Args call) -> Result<Json> {
             auto event = event_name(call);
             if (!event) return std::unexpected(event.error());
             deliver(app, *registry, *event, call.arguments.value("payload", Json(nullptr)), nullptr);
             return nullptr;
         }},
        {"emit_to",
         [&app, registry](Args call) -> Result<Json> {
             auto event = event_name(call);
             if (!event) return std::unexpected(event.error());
             auto target = CommandArguments(call).text("target");
             if (!target) return std::unexpected(target.error());
             deliver(app, *registry, *event, call.arguments.value("payload", Json(nullptr)), &*target);
             return nullptr;
         }},
    };
    return std::make_unique<TableService>("event", std::move(commands));
}

}  // namespace brivelta::platform::services
