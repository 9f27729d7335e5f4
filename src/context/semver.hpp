#pragma once
// Semantic versions (Semantic Versioning 2.0.0).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace brivelta::context {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;     // dot-separated identifiers after "-", empty when none
    std::string build_metadata;  // dot-separated identifiers after "+", empty when none

    friend bool operator==(const SemVer&, const SemVer&) = default;
};

// "MAJOR.MINOR.PATCH[-PRE][+BUILD]" and nothing after; refuses leading zeros in numbers,
// empty identifiers and numbers beyond 64 bits.
Result<SemVer> parse_semver(std::string_view text);

// The version in the same form, as the page command "version" reports it.
std::string to_string(const SemVer& version);

}  // namespace brivelta::context
