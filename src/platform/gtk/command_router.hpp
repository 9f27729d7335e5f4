#pragma once
// What the command bridge does with one message, apart from the web engine: check the key,
// decode the call, admit it by the page's address and hand it to the command handler or to the
// service of its family word. Kept free of GTK so that it is tested on its own.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

struct RouteContext {
    std::string_view key;          // the per-run key
    std::string_view page_address; // the calling web view's committed address
    std::string_view window_label;
    std::shared_ptr<Webview> webview;
    AppHandle* app = nullptr;
    const CommandHandler* command_handler = nullptr;
    std::function<Service*(std::string_view family)> service;
};

enum class RouteOutcome { dropped, routed };

// The sink answers the page (resolved, value); the router makes a Responder of it that answers
// exactly once, with an error when whoever holds it lets it go unanswered. A dropped message
// never touches the sink.
RouteOutcome route_message(std::string_view message, const RouteContext& context, Responder::Sink sink);

// The text the page's promise resolves or rejects with: {"ok":…,"value"|"error":…}.
std::string reply_text(bool resolved, const Json& value);

}  // namespace brivelta::platform::gtk
