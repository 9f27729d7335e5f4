// The event service: pages listen to named events and emit them, to every listener or to the
// listeners of one web view. Handlers live in the page; the service knows which document
// listens to which event under which id and delivers by calling that page's dispatcher.

#include <memory>

#include "platform/bridge/page_events.hpp"
#include "platform/command_arguments.hpp"
#include "platform/services/builtin_services.hpp"
#include "platform/services/table_service.hpp"

namespace brivelta::platform::services {
namespace {

// Accepts only a non-empty name of ASCII letters, digits, '-', '/', ':' and '_'. For example,
// "app:ready" passes, while "a b" and "" are refused.
bool valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Reads the "event" argument and validates it. A missing or non-text argument comes back with the
// error of CommandArguments unchanged.
Result<std::string> event_name(const ServiceCall& call) {
    auto name = CommandArguments(call).text("event");
    if (!name) return name;
    if (!valid_event_name(*name)) {
        return fail("invalid event name `" + *name + "`: use letters, digits, '-', '/', ':' and '_'");
    }
    return name;
}

// The table service that also passes the end of a document to the book, so that document's
// listeners are dropped.
class EventService final : public TableService {
public:
    EventService(std::map<std::string, Command, std::less<>> commands, std::shared_ptr<bridge::ListenerBook> book)
        : TableService("event", std::move(commands)), book_(std::move(book)) {}
    void document_ended(std::string_view webview, std::string_view document) override {
        book_->document_ended(webview, document);
    }

private:
    std::shared_ptr<bridge::ListenerBook> book_;
};

}  // namespace

std::unique_ptr<Service> create_event_service(AppHandle& app) {
    using Args = const ServiceCall&;
    // One book is shared by all four command closures and by the service, each holding a shared
    // pointer to it.
    auto book = std::make_shared<bridge::ListenerBook>("event");
    std::map<std::string, TableService::Command, std::less<>> commands{
        {"listen",
         [book](Args call) -> Result<Json> {
             auto event = event_name(call);
             if (!event) return std::unexpected(event.error());
             // A target that is not a text is no target: the caller's own web view.
             std::string target = CommandArguments(call).text_if_present("target").value_or(std::string());
             // The id the book returns goes back to the page, which passes it to unlisten as
             // event_id.
             auto id = book->add(call, std::move(*event), std::move(target));
             if (!id) return std::unexpected(id.error());
             return *id;
         }},
        {"unlisten",
         [book](Args call) -> Result<Json> {
             auto event = event_name(call);
             if (!event) return std::unexpected(event.error());
             // The id must be an unsigned number; any other value refuses the call before the book
             // is touched.
             const auto wanted = CommandArguments(call).unsigned_number("event_id");
             if (!wanted) return std::unexpected(wanted.error());
             const std::uint64_t id = *wanted;
             // Passing the id's address limits the removal to that one listener of the event.
             book->remove(call, *event, &id);
             return nullptr;
         }},
        {"emit",
         [&app, book](Args call) -> Result<Json> {
             auto event = event_name(call);
             if (!event) return std::unexpected(event.error());
             // A call without a payload delivers null. Without a target pointer, the event goes to
             // every listener of the event.
             book->deliver(app, *event, call.arguments.value("payload", Json(nullptr)));
             return nullptr;
         }},
        {"emit_to",
         [&app, book](Args call) -> Result<Json> {
             auto event = event_name(call);
             if (!event) return std::unexpected(event.error());
             // Here the target is required as text, unlike listen, where a missing target means
             // the caller's own web view.
             auto target = CommandArguments(call).text("target");
             if (!target) return std::unexpected(target.error());
             // The target's address restricts delivery to the listeners of that one web view.
             book->deliver(app, *event, call.arguments.value("payload", Json(nullptr)), &*target);
             return nullptr;
         }},
    };
    return std::make_unique<EventService>(std::move(commands), std::move(book));
}

}  // namespace brivelta::platform::services
