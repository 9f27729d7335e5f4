/*
 * Keeps one service's page listeners and evaluates deliveries into web views. add, has and remove
 * touch only listeners whose web view label and document token match the caller's, document_ended
 * drops a gone document's listeners, and deliver walks a copy of the book. Before anything is
 * evaluated, dispatch_page_event checks that the listener's document is still the one its view
 * shows. Ids come from one counter per book, starting at 1 and never reused.
 */
#include "platform/bridge/page_events.hpp"

#include <algorithm>
#include <utility>

namespace brivelta::platform::bridge {

void dispatch_page_event(Webview& view, const PageListener& listener, const Json& payload) {
    // A listener of a document that is gone hears nothing, whatever the view shows now.
    if (listener.document.empty() || view.document() != listener.document) return;
    const Json message{
        {"family", listener.family}, {"event", listener.event}, {"id", listener.id}, {"payload", payload}};
    // ASCII-only JSON is a valid script expression, so the payload cannot break out of it.
    (void)view.eval("window.__SHELL_EVENTS__&&window.__SHELL_EVENTS__.dispatch(" +
                    message.dump(-1, ' ', true, Json::error_handler_t::replace) + ")");
}

bool ListenerBook::of_caller(const PageListener& listener, const ServiceCall& call) {
    // A call without a web view matches no listener, so has is false and remove drops nothing for
    // it.
    return call.webview && listener.document == call.document && listener.webview == call.webview->label();
}

Result<std::uint64_t> ListenerBook::add(const ServiceCall& call, std::string event, std::string target) {
    if (!call.webview || call.document.empty()) return fail(call.command + " needs a calling document");
    if (event.size() > kMaxListenerEventBytes) {
        return fail("the event name is " + std::to_string(event.size()) + " bytes, more than the limit of " +
                    std::to_string(kMaxListenerEventBytes));
    }
    // The cap counts this document's listeners in this book only, across all its events: with 1024
    // held, the next add fails.
    const auto held = std::ranges::count_if(listeners_, [&](const PageListener& l) { return of_caller(l, call); });
    if (static_cast<std::size_t>(held) >= kMaxListenersPerDocument) {
        return fail("too many " + family_ + " listeners in this page: the limit is " +
                    std::to_string(kMaxListenersPerDocument));
    }
    std::string label = call.webview->label();
    // The registering label is stored both as the owner and, by default, as the target an emit_to
    // must name.
    if (target.empty()) target = label;
    // The id is drawn only after every check has passed, so a refused add uses up no id.
    const std::uint64_t id = next_id_++;
    listeners_.push_back(
        PageListener{family_, id, std::move(event), std::move(label), call.document, std::move(target)});
    return id;
}

bool ListenerBook::has(const ServiceCall& call, std::string_view event) const {
    return std::ranges::any_of(listeners_,
                               [&](const PageListener& l) { return l.event == event && of_caller(l, call); });
}

void ListenerBook::remove(const ServiceCall& call, std::string_view event, const std::uint64_t* id) {
    std::erase_if(listeners_, [&](const PageListener& l) {
        // Without an id, every listener of event for this document goes. With an id, only the one
        // holding it goes, since ids are unique within the book.
        return l.event == event && (!id || l.id == *id) && of_caller(l, call);
    });
}

void ListenerBook::document_ended(std::string_view webview, std::string_view document) {
    std::erase_if(listeners_, [&](const PageListener& l) { return l.webview == webview && l.document == document; });
    // A flood of registrations leaves no capacity behind once its document is gone.
    if (listeners_.capacity() > 2 * listeners_.size() + 16) listeners_.shrink_to_fit();
}

void ListenerBook::deliver(AppHandle& app, std::string_view event, const Json& payload,
                           const std::string* only_target) const {
    // Copied first: a page's handler may not run now, but a backend's eval could re-enter.
    const std::vector<PageListener> listeners = listeners_;
    for (const PageListener& listener : listeners) {
        if (listener.event != event) continue;
        // The stored target is the registering label when add was given none, so an emit_to naming
        // that view reaches it.
        if (only_target && listener.target != *only_target) continue;
        // A listener whose web view label no longer resolves to a view is skipped.
        if (const auto view = app.webview(listener.webview)) dispatch_page_event(*view, listener, payload);
    }
}

}  // namespace brivelta::platform::bridge
