#pragma once
// A call message read without building a document of it. The bridge script writes every call
// in one shape, {"key":"K","token":"T","cmd":"C","args":A,"options":null}; a message in exactly
// that shape means the same to the JSON library as its parts do here, so the router may take
// the parts as they are and parse only the arguments. Anything else (a hello, options, bytes,
// an escape in a name, other members or spacing) is left to the full parse.

#include <optional>
#include <string_view>

namespace brivelta::platform::bridge {

struct CallMessageParts {
    std::string_view token;
    std::string_view command;
    std::string_view arguments;  // the JSON text of "args", not yet checked
};

// The parts of a message in the bridge script's own shape that opens with the given key, or
// nothing when the message is in any other shape or opens otherwise.
std::optional<CallMessageParts> read_call_message(std::string_view message, std::string_view key) noexcept;

}  // namespace brivelta::platform::bridge
