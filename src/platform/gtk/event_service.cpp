// The event service: pages listen to named events and emit them, to every listener or to the
// listeners of one web view. Listeners live in the page; the service knows which web view
// listens to which event under which id and delivers by calling the page's dispatcher.

#include <cstdint>
#include <vector>

#include "platform/gtk/builtin_services.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/page_events.hpp"
#include "platform/gtk/table_service.hpp"

namespace brivelta::platform::gtk {
namespace {

// Shared by the four command closures through one shared_ptr. Ids start at 1 and only grow, so
// listener ids are not handed out twice by one service.
struct Registry {
    std::uint64_t next_id = 1;
    std::vector<PageListener> listeners;
};

// Only ASCII letters, digits, '-', '/', ':' and '_' are allowed. For example, "app:ready" passes,
// while "app ready" or an empty name fails.
bool valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

Result<std::string> event_name(const Json& arguments) {
    auto name = text_argument(arguments, "event");
    if (!name) return name;
    if (!valid_event_name(*name)) {
        return fail("invalid event name `" + *name + "`: use letters, digits, '-', '/', ':' and '_'");
    }
    return name;
}

// A null only_webview delivers to every listener of the event; otherwise only listeners filed
// under that web view label receive it. Listeners whose web view no longer exists are skipped but
// stay registered.
void deliver(GtkApp& app, const Registry& registry, const std::string& event, const Json& payload,
             const std::string* only_webview) {
    for (const PageListener& listener : registry.listeners) {
        if (listener.event != event) continue;
        if (only_webview && listener.webview != *only_webview) continue;
        if (const auto view = app.webview(listener.webview)) dispatch_page_event(*view, listener, payload);
    }
}

}  // namespace

std::unique_ptr<Service> create_event_service(GtkApp& app) {
    using Args = const ServiceCall&;
    auto registry = std::make_shared<Registry>();
    std::map<std::string, TableService::Command, std::less<>> commands{
        {"listen",
         [registry](Args call) -> Result<Json> {
             auto event = event_name(call.arguments);
             if (!event) return std::unexpected(event.error());
             if (!call.webview) return fail("listen needs a calling web view");
             // The listener is filed under the caller's label unless a string target names another
             // web view; a target that is not a string is ignored.
             std::string label = call.webview->label();
             if (const auto target = call.arguments.find("target");
                 target != call.arguments.end() && target->is_string()) {
                 label = target->get<std::string>();
             }
             // The page gets this id back and needs it to unlisten.
             const std::uint64_t id = registry->next_id++;
             registry->listeners.push_back(PageListener{"event", id, *event, std::move(label)});
             return id;
         }},
        {"unlisten",
         [registry](Args call) -> Result<Json> {
             auto event = event_name(call.arguments);
             if (!event) return std::unexpected(event.error());
             const auto id = call.arguments.find("event_id");
             if (id == call.arguments.end() || !id->is_number_unsigned()) {
                 return fail("invalid argument `event_id`: expected a listener id");
             }
             const std::uint64_t wanted = id->get<std::uint64_t>();
             // Both the id and the event must match; an unknown id removes nothing and still
             // succeeds.
             std::erase_if(registry->listeners,
                           [&](const PageListener& l) { return l.id == wanted && l.event == *event; });
             return nullptr;
         }},
        {"emit",
         [&app, registry](Args call) -> Result<Json> {
             auto event = event_name(call.arguments);
             if (!event) return std::unexpected(event.error());
             // A missing payload is delivered as null.
             deliver(app, *registry, *event, call.arguments.value("payload", Json(nullptr)), nullptr);
             return nullptr;
         }},
        {"emit_to",
         [&app, registry](Args call) -> Result<Json> {
             auto event = event_name(call.arguments);
             if (!event) return std::unexpected(event.error());
             // Here the target is required text, unlike listen, where it is optional.
             auto target = text_argument(call.arguments, "target");
             if (!target) return std::unexpected(target.error());
             deliver(app, *registry, *event, call.arguments.value("payload", Json(nullptr)), &*target);
             return nullptr;
         }},
    };
    return std::make_unique<TableService>("event", std::move(commands));
}

}  // namespace brivelta::platform::gtk
