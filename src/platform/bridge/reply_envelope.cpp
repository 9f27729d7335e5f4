#include "platform/bridge/reply_envelope.hpp"

namespace brivelta::platform::bridge {

std::string reply_envelope(bool resolved, const Json& value) {
    Json reply = Json::object();
    reply["ok"] = resolved;
    reply[resolved ? "value" : "error"] = value;
    // Invalid UTF-8 in a value is replaced rather than failing the whole answer.
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace brivelta::platform::bridge
