/*
 * Reads typed values out of a command's JSON arguments and words every refusal with the key, the
 * command and the reason. A reader holds a pointer to the Json, not a copy, so the arguments must
 * outlive it and every pointer it returns. The typed readers build on two lookups: required fails
 * when the arguments are not an object or lack the key, while find just gives null. So text,
 * text_list, unsigned_number and number fail on a missing key, while optional_text and
 * text_if_present treat it as absent.
 */
#include "platform/command_arguments.hpp"

namespace brivelta::platform {

// Signed, unsigned and floating values all read as "a number", so refusal texts name one kind for
// all three.
std::string_view json_kind(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        default: return "an unsupported value";
    }
}

CommandArguments::CommandArguments(std::string_view command, const Json& arguments)
    : command_(command), arguments_(&arguments) {}

CommandArguments::CommandArguments(const ServiceCall& call) : CommandArguments(call.command, call.arguments) {}

// get_if gives null when the invocation carries raw bytes rather than Json. required then refuses
// with that reason, and find gives null.
CommandArguments::CommandArguments(const Invocation& invocation)
    : command_(invocation.name), arguments_(std::get_if<Json>(&invocation.arguments)) {}

Error CommandArguments::refusal(std::string_view key, std::string_view why) const {
    // current() is taken here, so the location recorded is this function's, not the caller's.
    return Error{
        "invalid argument `" + std::string(key) + "` of command `" + std::string(command_) + "`: " + std::string(why),
        std::source_location::current()};
}

Error CommandArguments::wrong_kind(std::string_view key, std::string_view expected, const Json& found) const {
    return refusal(key, "expected " + std::string(expected) + ", found " + std::string(json_kind(found)));
}

Result<const Json*> CommandArguments::required(std::string_view key) const {
    if (arguments_ == nullptr) return std::unexpected(refusal(key, "the arguments are raw bytes, not a JSON object"));
    if (!arguments_->is_object()) {
        return std::unexpected(
            refusal(key, "the arguments are " + std::string(json_kind(*arguments_)) + ", not a JSON object"));
    }
    const auto found = arguments_->find(key);
    if (found == arguments_->end()) return std::unexpected(refusal(key, "the key is missing"));
    // The pointer points into the held arguments and is valid only as long as they are.
    return &*found;
}

const Json* CommandArguments::find(std::string_view key) const {
    if (arguments_ == nullptr || !arguments_->is_object()) return nullptr;
    const auto found = arguments_->find(key);
    return found == arguments_->end() ? nullptr : &*found;
}

Result<std::string> CommandArguments::text(std::string_view key) const {
    auto value = required(key);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_string()) return std::unexpected(wrong_kind(key, "a string", **value));
    return (*value)->get<std::string>();
}

Result<std::optional<std::string>> CommandArguments::optional_text(std::string_view key) const {
    const Json* value = find(key);
    // A null value counts as absent, so {"k":null} and a missing k both give an empty optional.
    // Any other non-string is refused.
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) return std::unexpected(wrong_kind(key, "a string", *value));
    return std::optional<std::string>(value->get<std::string>());
}

std::optional<std::string> CommandArguments::text_if_present(std::string_view key) const {
    const Json* value = find(key);
    // Unlike optional_text, a value of the wrong kind is not refused but reads as absent.
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

Result<std::vector<std::string>> CommandArguments::text_list(std::string_view key) const {
    auto value = required(key);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_array()) return std::unexpected(wrong_kind(key, "a list of strings", **value));
    std::vector<std::string> texts;
    for (const Json& item : **value) {
        // One non-string item refuses the whole list: ["a",1] fails, naming the 1 as a number.
        if (!item.is_string()) return std::unexpected(wrong_kind(key, "a list of strings only", item));
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

Result<std::uint64_t> CommandArguments::unsigned_number(std::string_view key) const {
    auto value = required(key);
    if (!value) return std::unexpected(value.error());
    // Only a value the library stores as unsigned passes. For -3 or 3.5 the refusal shows the
    // number itself, as in "found -3", while a non-number shows its kind.
    if (!(*value)->is_number_unsigned()) {
        const std::string found = (*value)->is_number() ? (*value)->dump() : std::string(json_kind(**value));
        return std::unexpected(refusal(key, "expected a whole number from 0 up, found " + found));
    }
    return (*value)->get<std::uint64_t>();
}

Result<double> CommandArguments::number(std::string_view key) const {
    auto value = required(key);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_number()) return std::unexpected(wrong_kind(key, "a number", **value));
    // Every number kind is accepted and converted, so an integer such as 7 reads as 7.0.
    return (*value)->get<double>();
}

}  // namespace brivelta::platform
