#pragma once
// One reader for the JSON arguments of every page command, the services' and the program's,
// so that every refusal of an argument reads the same way:
// "invalid argument `KEY` of command `COMMAND`: WHAT WAS WRONG".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform {

class CommandArguments {
public:
    // Borrows both: a reader lives no longer than the call it reads. arguments may be any
    // JSON value; only an object holds keys.
    CommandArguments(std::string_view command, const Json& arguments);
    explicit CommandArguments(const ServiceCall& call);
    // An application command's arguments may be raw bytes, which hold no key at all.
    explicit CommandArguments(const Invocation& invocation);

    // The text under key; anything else, or no key, is refused.
    Result<std::string> text(std::string_view key) const;
    // Nothing when the key is missing or null, else a text; anything else is refused.
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    // The text under key when it holds one, else nothing: for keys whose other values a
    // command lets pass as if they were missing.
    std::optional<std::string> text_if_present(std::string_view key) const;
    // A list of texts, and nothing else in it.
    Result<std::vector<std::string>> text_list(std::string_view key) const;
    Result<std::uint64_t> unsigned_number(std::string_view key) const;
    Result<double> number(std::string_view key) const;
    // The value under key, or null when the arguments hold no such key.
    const Json* find(std::string_view key) const;

    // The refusal of the argument under key, in this reader's wording.
    Error refusal(std::string_view key, std::string_view why) const;

private:
    Result<const Json*> required(std::string_view key) const;
    Error wrong_kind(std::string_view key, std::string_view expected, const Json& found) const;

    std::string_view command_;
    const Json* arguments_;  // null for raw bytes
};

// "null", "a boolean", "a number", "a string", "an array", "an object": how a refusal names
// the kind of value it found.
std::string_view json_kind(const Json& value);

}  // namespace brivelta::platform
