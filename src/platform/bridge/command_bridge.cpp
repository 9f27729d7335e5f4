/*
 * Creates the command bridge and hands each page message to the router. create draws this run's
 * key and fills it into the bridge script before the constructor runs, so a bridge never exists
 * without both; a failed draw returns its error and no bridge.
 */
#include "platform/bridge/command_bridge.hpp"

#include <utility>

#include "platform/bridge/bridge_key.hpp"
#include "platform/bridge/bridge_script.hpp"
#include "platform/bridge/reply_envelope.hpp"

namespace brivelta::platform::bridge {

Result<std::unique_ptr<CommandBridge>> CommandBridge::create(AppHandle& app, const CommandHandler& handler,
                                                             ServiceLookup services, context::Origin local_origin,
                                                             std::string_view engine_post) {
    auto key = draw_bridge_key();
    if (!key) return std::unexpected(key.error());
    std::string script = bridge_script(*key, engine_post);
    return std::unique_ptr<CommandBridge>(new CommandBridge(app, handler, std::move(services), std::move(local_origin),
                                                            std::move(*key), std::move(script)));
}

// app and handler are kept by reference, so both must outlive the bridge.
CommandBridge::CommandBridge(AppHandle& app, const CommandHandler& handler, ServiceLookup services,
                             context::Origin local_origin, std::string key, std::string script)
    : app_(app),
      handler_(handler),
      services_(std::move(services)),
      local_origin_(std::move(local_origin)),
      key_(std::move(key)),
      script_(std::move(script)) {}

RouteOutcome CommandBridge::receive(const PageMessage& message, ReplyPost reply) const {
    // A message with no web view, or a web view without a window, is routed with an empty window
    // label, which admission then judges.
    const auto window = message.webview ? message.webview->window() : nullptr;
    const std::string window_label = window ? window->label() : std::string();
    const RouteContext context{key_,  message.documents, window_label, message.webview,
                               &app_, &handler_,         services_,    &local_origin_};
    // The reply moves into the sink, so route_message alone decides whether it is called; each
    // settled answer becomes one reply envelope.
    return route_message(message.text, context, [reply = std::move(reply)](bool resolved, const Json& value) {
        reply(reply_envelope(resolved, value));
    });
}

}  // namespace brivelta::platform::bridge
