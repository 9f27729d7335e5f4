/*
 * Pulls one string argument out of a command call. On each failure it builds an error that names
 * the key, the command and the kind of value actually found. json_kind supplies the kind words,
 * each with its article, that those messages use.
 */
#include "snapshot/string_argument.hpp"

namespace brivelta::snapshot {
namespace {

// Kind words read straight into the error sentences, e.g. "expected a string, found a number". All
// three numeric kinds read alike, and the default covers the library's remaining kinds.
std::string_view json_kind(const platform::Json& value) {
    switch (value.type()) {
        case platform::Json::value_t::null: return "null";
        case platform::Json::value_t::boolean: return "a boolean";
        case platform::Json::value_t::number_integer:
        case platform::Json::value_t::number_unsigned:
        case platform::Json::value_t::number_float: return "a number";
        case platform::Json::value_t::object: return "an object";
        case platform::Json::value_t::array: return "an array";
        case platform::Json::value_t::string: return "a string";
        default: return "an unsupported value";
    }
}

}  // namespace

Result<std::string> string_argument(const platform::Invocation& invocation, std::string_view key) {
    // Every error has one shape. For key json, command save_snapshot and a missing key it reads:
    // "invalid argument `json` of command `save_snapshot`: the key is missing".
    const auto failure = [&](std::string_view why) {
        return fail("invalid argument `" + std::string(key) + "` of command `" + invocation.name +
                    "`: " + std::string(why));
    };
    // get_if yields null when the call carries raw bytes instead of JSON, which gets its own
    // message ahead of the object check.
    const auto* arguments = std::get_if<platform::Json>(&invocation.arguments);
    if (arguments == nullptr) return failure("the arguments are raw bytes, not a JSON object");
    if (!arguments->is_object()) {
        return failure("the arguments are " + std::string(json_kind(*arguments)) + ", not a JSON object");
    }
    const auto found = arguments->find(key);
    if (found == arguments->end()) return failure("the key is missing");
    if (!found->is_string()) {
        return failure("expected a string, found " + std::string(json_kind(*found)));
    }
    return found->get<std::string>();
}

}  // namespace brivelta::snapshot
