#pragma once
// What the command bridge does with one message: check the key, decode the call, admit it by
// the sender's address and hand it to the command handler or to the service of its family
// word. The page → bridge → admission → handler → responder route, in one place.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "context/origin.hpp"
#include "platform/desktop.hpp"

namespace brivelta::platform::bridge {

struct RouteContext {
    std::string_view key;           // the per-run key
    std::string_view page_address;  // the calling web view's committed address
    std::string_view window_label;
    std::shared_ptr<Webview> webview;
    AppHandle* app = nullptr;
    const CommandHandler* command_handler = nullptr;
    std::function<Service*(std::string_view family)> service;
    const context::Origin* local_origin = nullptr;  // the backend's, for the admission rule
};

enum class RouteOutcome { dropped, routed };

// The sink answers the page (resolved, value) through a settling responder. A dropped message
// never touches the sink.
RouteOutcome route_message(std::string_view message, const RouteContext& context, Responder::Sink sink);

}  // namespace brivelta::platform::bridge
