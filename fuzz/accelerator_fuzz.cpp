// The accelerator parser on arbitrary texts. A parsed hot key names a key the service knows,
// carries the identifier of its modifiers and key, and parses back from its own notation; the
// parse does not depend on ASCII letter case, on blanks around the parts, or on the order of
// the modifiers; a refusal quotes the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hotkey.hpp"
#include "platform/keys.hpp"
#include "support/fuzz_check.hpp"

namespace brivelta::fuzz {
namespace {

using platform::HotKey;
using platform::Key;

// Compares the key's uint16 value against four inclusive ranges: digits, letters, F1 to F24, and
// space through arrow_right. Each range counts as known only if its keys are numbered contiguously
// in Key.
bool is_known_key(Key key) {
    const auto value = static_cast<std::uint16_t>(key);
    const auto in = [value](Key first, Key last) {
        return value >= static_cast<std::uint16_t>(first) && value <= static_cast<std::uint16_t>(last);
    };
    return in(Key::digit_0, Key::digit_9) || in(Key::a, Key::z) || in(Key::f1, Key::f24) ||
           in(Key::space, Key::arrow_right);
}

// Renders a result for failure messages: the hot key's notation, or "error: " followed by the
// refusal text.
std::string shown(const Result<HotKey>& parsed) {
    return parsed ? platform::to_string(*parsed) : "error: " + parsed.error().text;
}

// Two refusals count as the same whatever their texts; two successes must hold equal hot keys.
void expect_same(std::string_view text, std::string_view variant, const Result<HotKey>& a, const Result<HotKey>& b) {
    const bool same = a.has_value() == b.has_value() && (!a || *a == *b);
    FUZZ_CHECK(same, escaped(text) + " gave " + shown(a) + " but " + escaped(variant) + " gave " + shown(b));
}

// Only bytes below 0x80 are mapped, so the bytes of multibyte UTF-8 sequences pass through
// unchanged.
std::string mapped(std::string_view text, int (*map)(int)) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) c = static_cast<char>(map(u));
    }
    return out;
}

// Splits at every '+' and keeps empty parts: "ctrl++a" gives "ctrl", "", "a", and an empty text
// gives one empty part, so joining with "+" restores the text.
std::vector<std::string_view> parts_of(std::string_view text) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t plus = text.find('+');
        parts.push_back(text.substr(0, plus));
        if (plus == std::string_view::npos) return parts;
        text.remove_prefix(plus + 1);
    }
}

std::string joined(const std::vector<std::string_view>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) out += separator;
        out += parts[i];
    }
    return out;
}

void check(std::string_view text) {
    const auto parsed = platform::parse_accelerator(text);
    if (parsed) {
        const auto detail = [&] { return escaped(text) + " gave " + platform::to_string(*parsed); };
        FUZZ_CHECK(is_known_key(parsed->key), detail());
        // The modifier value must fit in its low four bits.
        FUZZ_CHECK(static_cast<std::uint8_t>(parsed->modifiers) < 16, detail());
        // The id puts the modifiers above bit 16 and the key in the low 16 bits: modifiers 3 with
        // key value 0x41 give 0x30041.
        FUZZ_CHECK(parsed->id == ((std::uint32_t{static_cast<std::uint8_t>(parsed->modifiers)} << 16) |
                                  static_cast<std::uint16_t>(parsed->key)),
                   detail());
        // The notation must parse back to an equal hot key.
        const auto again = platform::parse_accelerator(platform::to_string(*parsed));
        expect_same(text, platform::to_string(*parsed), parsed, again);
    } else {
        // A refusal must quote the whole input: for "ctrl+" it begins with "accelerator `ctrl+` ".
        FUZZ_CHECK(parsed.error().text.starts_with("accelerator `" + std::string(text) + "` "),
                   escaped(text) + " refused with " + escaped(parsed.error().text));
    }

    // Changing only ASCII letter case must not change the outcome, whether that outcome is a
    // success or a refusal.
    const auto upper = mapped(text, [](int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
    expect_same(text, upper, parsed, platform::parse_accelerator(upper));
    const auto lower = mapped(text, [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    expect_same(text, lower, parsed, platform::parse_accelerator(lower));

    auto parts = parts_of(text);
    // Each '+' gets blanks around it, and the whole text gets blanks at both ends: "ctrl+a"
    // becomes " \tctrl + a\t ".
    const std::string spaced = " \t" + joined(parts, " + ") + "\t ";
    expect_same(text, spaced, parsed, platform::parse_accelerator(spaced));
    if (parsed && parts.size() > 2) {
        // Only the parts before the last one, the modifiers, are reversed: "ctrl+shift+alt+a"
        // becomes "alt+shift+ctrl+a". This is done only for parsed texts with at least two
        // modifiers.
        std::reverse(parts.begin(), parts.end() - 1);
        const std::string reordered = joined(parts, "+");
        expect_same(text, reordered, parsed, platform::parse_accelerator(reordered));
    }
}

}  // namespace
}  // namespace brivelta::fuzz

// The fuzzer's bytes are viewed as text without a terminator; the return value is always 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brivelta::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
