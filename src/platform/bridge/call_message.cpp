#include "platform/bridge/call_message.hpp"

#include "platform/bridge/command_router.hpp"

namespace brivelta::platform::bridge {
namespace {

bool take(std::string_view& text, std::string_view expected) noexcept {
    if (!text.starts_with(expected)) return false;
    text.remove_prefix(expected.size());
    return true;
}

// A JSON string's content is its text when it is printable ASCII without escapes; anything
// else needs the JSON library's reading.
bool plain(std::string_view content) noexcept {
    for (const char c : content) {
        if (c == '\\' || c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

// A JSON string's content up to its closing quote, when it is plain.
std::optional<std::string_view> take_plain_string(std::string_view& text) noexcept {
    const auto end = text.find('"');
    if (end == std::string_view::npos || !plain(text.substr(0, end))) return std::nullopt;
    const std::string_view content = text.substr(0, end);
    text.remove_prefix(end + 1);
    return content;
}

}  // namespace

std::optional<CallMessageParts> read_call_message(std::string_view message, std::string_view key) noexcept {
    constexpr std::string_view kEnd = R"(,"options":null})";
    // The key compared in constant time, as everywhere; the token read as for any message.
    if (!starts_with_key(message, key)) return std::nullopt;
    const auto token = token_after_key(message, key);
    if (!token || !plain(*token)) return std::nullopt;
    // What follows the token's closing quote.
    const auto after_token = static_cast<std::size_t>(token->data() - message.data()) + token->size() + 1;
    std::string_view rest = message.substr(after_token);
    if (!take(rest, R"(,"cmd":")")) return std::nullopt;
    const auto command = take_plain_string(rest);
    if (!command || !take(rest, R"(,"args":)") || !rest.ends_with(kEnd)) return std::nullopt;
    rest.remove_suffix(kEnd.size());
    // The JSON library ends its reading at a NUL, so arguments holding one could read as one
    // value on their own where the whole message does not parse.
    if (rest.find('\0') != std::string_view::npos) return std::nullopt;
    // The arguments are whatever lies between: the caller accepts them only if they are one
    // JSON value, and then the message is the object of these five members and no other.
    return CallMessageParts{*token, *command, rest};
}

}  // namespace brivelta::platform::bridge
