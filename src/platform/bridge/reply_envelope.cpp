#include "platform/bridge/reply_envelope.hpp"

namespace brivelta::platform::bridge {

std::string reply_envelope(bool resolved, const Json& value) {
    // The two members written around the value as the JSON library would write the object (its
    // keys in byte order), so the value is serialised once and never copied into an object.
    // Invalid UTF-8 in a value is replaced rather than failing the whole answer.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (resolved) return R"({"ok":true,"value":)" + text + "}";
    return R"({"error":)" + text + R"(,"ok":false})";
}

}  // namespace brivelta::platform::bridge
