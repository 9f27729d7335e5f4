/*
 * Parses and prints semantic version strings. parse_semver cuts off the build metadata at the
 * first "+", then the pre-release at the first "-" of what remains, so "1.0.0+a-b" has build "a-b"
 * and no pre-release. The rest must be three dot-separated decimal numbers without leading zeros
 * that fit in 64 bits. Each suffix is checked as dot-separated identifiers. to_string writes a
 * suffix only when it is non-empty.
 */
#include "context/semver.hpp"

#include <limits>

namespace brivelta::context {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

// Reads a non-empty decimal without a leading zero: "0" passes and "01" fails. what only names the
// part in the error text.
Result<std::uint64_t> parse_number(std::string_view text, std::string_view what) {
    if (text.empty()) return fail("the " + std::string(what) + " number is missing");
    if (text.size() > 1 && text.front() == '0') {
        return fail("the " + std::string(what) + " number has a leading zero");
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return fail("the " + std::string(what) + " number is not decimal");
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Refuses before the multiplication would wrap. For "18446744073709551616", at the last
        // digit value is 1844674407370955161 and (max - 6) / 10 is 1844674407370955160, so it
        // fails. With a final 5 the bound is 1844674407370955161, and value becomes exactly the
        // maximum.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return fail("the " + std::string(what) + " number exceeds 64 bits");
        }
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated, non-empty identifiers; numeric pre-release identifiers have no leading zero.
Status check_identifiers(std::string_view text, std::string_view what, bool numeric_strict) {
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Empty parts fail, so a leading, trailing or doubled dot is refused, as is an empty
        // suffix such as "1.2.3-".
        if (part.empty()) return fail("the " + std::string(what) + " has an empty identifier");
        bool numeric = true;
        for (char c : part) {
            if (!is_identifier_char(c)) return fail("the " + std::string(what) + " has an invalid character");
            numeric = numeric && is_digit(c);
        }
        // The leading-zero rule applies only with numeric_strict, which the pre-release sets and
        // the build metadata does not: "-01" fails while "+01" passes. "-0a" passes because it is
        // not all digits.
        if (numeric_strict && numeric && part.size() > 1 && part.front() == '0') {
            return fail("the " + std::string(what) + " has a numeric identifier with a leading zero");
        }
        if (dot == std::string_view::npos) return {};
        start = dot + 1;
    }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    std::string_view core = text;
    std::string_view pre;
    std::string_view build;
    bool has_pre = false;
    bool has_build = false;
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        build = core.substr(plus + 1);
        core = core.substr(0, plus);
        has_build = true;
    }
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        pre = core.substr(dash + 1);
        core = core.substr(0, dash);
        has_pre = true;
    }
    auto first_dot = core.find('.');
    if (first_dot == std::string_view::npos) return fail("unexpected end of input while parsing the minor version");
    auto second_dot = core.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos) return fail("unexpected end of input while parsing the patch version");

    auto major = parse_number(core.substr(0, first_dot), "major");
    if (!major) return std::unexpected(major.error());
    auto minor = parse_number(core.substr(first_dot + 1, second_dot - first_dot - 1), "minor");
    if (!minor) return std::unexpected(minor.error());
    auto patch = parse_number(core.substr(second_dot + 1), "patch");
    if (!patch) return std::unexpected(patch.error());
    // A suffix is checked only when its separator was present, which is how "1.2.3-" fails while
    // "1.2.3" passes.
    if (has_pre) {
        if (auto checked = check_identifiers(pre, "pre-release", true); !checked)
            return std::unexpected(checked.error());
    }
    if (has_build) {
        if (auto checked = check_identifiers(build, "build metadata", false); !checked)
            return std::unexpected(checked.error());
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    version.pre_release = std::string(pre);
    version.build_metadata = std::string(build);
    return version;
}

std::string to_string(const SemVer& version) {
    std::string out =
        std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
    if (!version.pre_release.empty()) out += "-" + version.pre_release;
    if (!version.build_metadata.empty()) out += "+" + version.build_metadata;
    return out;
}

}  // namespace brivelta::context
