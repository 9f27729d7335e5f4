#pragma once
// Events that services deliver to a page. A listener belongs to the top-level document that
// registered it (its web view and token): it is dropped when the web view lets that document
// go, and a delivery reaches only that document while it is the one shown, so nothing a
// listener was meant to hear (a client's name in a notification action) reaches whatever page
// the window shows later.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::bridge {

// Generous for a real page (it registers a handful), small enough that a page flooding
// registrations holds little memory.
inline constexpr std::size_t kMaxListenersPerDocument = 1024;
inline constexpr std::size_t kMaxListenerEventBytes = 256;

struct PageListener {
    // The family word of the service that counts these ids: ids of different services may be
    // equal, so the page tells its handlers apart by family and id together.
    std::string family;
    std::uint64_t id;
    std::string event;
    std::string webview;   // the label of the web view of the registering document
    std::string document;  // that document's token
    std::string target;    // the web view label an emit_to must name to reach it
};

// Evaluates window.__SHELL_EVENTS__.dispatch({family, event, id, payload}) in the listener's page,
// only while its document is the one the web view shows; otherwise nothing is evaluated.
void dispatch_page_event(Webview& view, const PageListener& listener, const Json& payload);

// The listeners of one service, of every web view's documents, at most
// kMaxListenersPerDocument per document.
class ListenerBook {
public:
    explicit ListenerBook(std::string family) : family_(std::move(family)) {}

    // Registers a listener of the calling document for event; target empty means the calling
    // web view. The id, or why not (no calling document, the event name too long, the cap).
    Result<std::uint64_t> add(const ServiceCall& call, std::string event, std::string target = {});
    // Whether the calling document already listens to event.
    bool has(const ServiceCall& call, std::string_view event) const;
    // Drops the calling document's listeners of event (with the id, when one is given).
    void remove(const ServiceCall& call, std::string_view event, const std::uint64_t* id = nullptr);
    // Drops everything the document registered.
    void document_ended(std::string_view webview, std::string_view document);
    // Hands payload to every live listener of event; with only_target, to those whose target
    // is that web view.
    void deliver(AppHandle& app, std::string_view event, const Json& payload,
                 const std::string* only_target = nullptr) const;

    std::size_t size() const { return listeners_.size(); }

private:
    static bool of_caller(const PageListener& listener, const ServiceCall& call);

    std::string family_;
    std::uint64_t next_id_ = 1;
    std::vector<PageListener> listeners_;
};

}  // namespace brivelta::platform::bridge
