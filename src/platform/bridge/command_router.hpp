#pragma once
// What the command bridge does with one message: check the key, decode the call, admit it by
// the sender's address and hand it to the command handler or to the service of its family
// word. The page → bridge → admission → handler → responder route, in one place.

#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <string_view>

#include "context/origin.hpp"
#include "platform/bridge/document_tokens.hpp"
#include "platform/desktop.hpp"

namespace brivelta::platform::bridge {

struct RouteContext {
    std::string_view key;                 // the per-run key
    DocumentTokens* documents = nullptr;  // the calling web view's documents: who sent it
    std::string_view window_label;
    std::shared_ptr<Webview> webview;
    AppHandle* app = nullptr;
    const CommandHandler* command_handler = nullptr;
    std::function<Service*(std::string_view family)> service;
    const context::Origin* local_origin = nullptr;  // the backend's, for the admission rule
};

enum class RouteOutcome { dropped, routed };

// Larger messages are refused before they are parsed: a real call (a day's snapshot) is far
// smaller, and parsing a flood of huge ones would take the UI process's memory. The live
// document is answered why; anyone else's message is dropped.
inline constexpr std::size_t kMaxMessageBytes = 16U * 1024U * 1024U;

// The bridge script puts the key first, so a message is heard only when it starts with
// {"key":"<key>"; the check needs no parse.
bool starts_with_key(std::string_view message, std::string_view key) noexcept;
// The token that the bridge script puts right after the key, read without a parse.
std::optional<std::string_view> token_after_key(std::string_view message, std::string_view key) noexcept;

// A keyed {"hello":true} is answered with the committed document's token (once per commit);
// every other keyed message must carry the live token and is admitted by the address bound to
// it. The sink answers the page (resolved, value) through a settling responder. A dropped message
// never touches the sink.
RouteOutcome route_message(std::string_view message, const RouteContext& context, Responder::Sink sink);

}  // namespace brivelta::platform::bridge
