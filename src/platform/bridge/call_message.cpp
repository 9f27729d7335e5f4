#include "platform/bridge/call_message.hpp"

#include "platform/bridge/command_router.hpp"

namespace brivelta::platform::bridge {
namespace {

bool take(std::string_view& text, std::string_view expected) noexcept {
    if (!text.starts_with(expected)) return false;
    text.remove_prefix(expected.size());
    return true;
}

// A JSON string's content up to its closing quote, when it is printable ASCII without escapes:
// then its text is its value. Anything else needs the JSON library's reading.
std::optional<std::string_view> take_plain_string(std::string_view& text) noexcept {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            const std::string_view content = text.substr(0, at);
            text.remove_prefix(at + 1);
            return content;
        }
        if (c == '\\' || c < 0x20 || c > 0x7e) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<CallMessageParts> read_call_message(std::string_view message, std::string_view key) noexcept {
    constexpr std::string_view kEnd = R"(,"options":null})";
    std::string_view rest = message;
    // The key compared in constant time, as everywhere.
    if (!starts_with_key(message, key)) return std::nullopt;
    rest.remove_prefix(std::string_view(R"({"key":")").size() + key.size());
    if (!take(rest, R"(","token":")")) return std::nullopt;
    const auto token = take_plain_string(rest);
    if (!token || !take(rest, R"(,"cmd":")")) return std::nullopt;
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
