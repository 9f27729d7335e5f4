#pragma once
// Events that services deliver to a page: a listener registered by a web view under an id,
// and the script that hands one event to the page's dispatcher.

#include <cstdint>
#include <string>

#include "platform/desktop.hpp"

namespace brivelta::platform::bridge {

struct PageListener {
    // The family word of the service that counts these ids: ids of different services may be
    // equal, so the page tells its handlers apart by family and id together.
    std::string family;
    std::uint64_t id;
    std::string event;
    std::string webview;  // the label of the listening web view
};

// Evaluates window.__SHELL_EVENTS__.dispatch({family, event, id, payload}) in the listener's page.
void dispatch_page_event(Webview& view, const PageListener& listener, const Json& payload);

}  // namespace brivelta::platform::bridge
