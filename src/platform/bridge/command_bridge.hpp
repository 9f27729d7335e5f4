#pragma once
// The command bridge apart from any web engine. A backend delivers every message that a page
// script posted to receive(), with the web view that got it and the address that web view has
// committed; everything the bridge decides (the key, the call, its admission, its answer) is
// decided here, so every backend decides alike.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "context/origin.hpp"
#include "platform/bridge/bridge_key.hpp"
#include "platform/bridge/command_router.hpp"
#include "platform/bridge/document_tokens.hpp"
#include "platform/desktop.hpp"
#include "platform/result.hpp"

namespace brivelta::platform::bridge {

// One message as the engine handed it over.
struct PageMessage {
    std::string_view text;                // what the bridge script posted
    DocumentTokens* documents = nullptr;  // the receiving web view's committed documents
    std::shared_ptr<Webview> webview;     // the web view whose message channel received it
};

// Carries one reply envelope back to the page that sent the message. Called at most once, on
// any thread (a service may answer from a worker): the backend moves it to its UI thread.
using ReplyPost = std::function<void(std::string envelope)>;

class CommandBridge {
public:
    using ServiceLookup = std::function<Service*(std::string_view family)>;

    // Draws the per-run key. engine_post is the backend's post call for the bridge script;
    // local_origin is the origin the backend serves the embedded assets from.
    static Result<std::unique_ptr<CommandBridge>> create(AppHandle& app, const CommandHandler& handler,
                                                         ServiceLookup services, context::Origin local_origin,
                                                         std::string_view engine_post);

    // The top-frame document-start script that connects a page to this bridge.
    const std::string& script() const { return script_; }

    // Tokens for one web view's documents, drawn from the system's random source.
    static DocumentTokens documents() { return DocumentTokens(draw_bridge_key); }

    // A dropped message (no key, the wrong key, not a JSON object, no live or kept token) is never answered; every
    // other one is answered through reply exactly once.
    RouteOutcome receive(const PageMessage& message, ReplyPost reply) const;

private:
    CommandBridge(AppHandle& app, const CommandHandler& handler, ServiceLookup services, context::Origin local_origin,
                  std::string key, std::string script);

    AppHandle& app_;
    const CommandHandler& handler_;
    ServiceLookup services_;
    context::Origin local_origin_;
    std::string key_;
    std::string script_;
};

}  // namespace brivelta::platform::bridge
