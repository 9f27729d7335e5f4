// Accelerator texts such as "CmdOrCtrl+N": modifiers, then exactly one key, joined by "+".
// Parts are compared without regard to ASCII case and may carry blanks around them.
// Modifiers: Ctrl / Control / CmdOrCtrl / CommandOrControl (all the Control key here), Alt,
// Shift, Super. Keys: a letter, a main-row digit, F1-F24, or a named key; the service's own
// key names ("KeyN", "Digit1", "ArrowUp") are accepted too, so to_string() parses back.

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hotkey.hpp"
#include "platform/keys.hpp"

namespace brivelta::platform {
namespace {

// parse_key accepts either spelling, but key_name writes only the name, so "Esc" reads back as
// "Escape".
struct NamedKey {
    Key key;
    std::string_view name;   // the service's notation
    std::string_view alias;  // a second accepted spelling, or empty
};

constexpr std::array named_keys{
    NamedKey{Key::space, "Space", ""},
    NamedKey{Key::enter, "Enter", "Return"},
    NamedKey{Key::tab, "Tab", ""},
    NamedKey{Key::escape, "Escape", "Esc"},
    NamedKey{Key::backspace, "Backspace", ""},
    NamedKey{Key::del, "Delete", "Del"},
    NamedKey{Key::insert, "Insert", ""},
    NamedKey{Key::home, "Home", ""},
    NamedKey{Key::end, "End", ""},
    NamedKey{Key::page_up, "PageUp", ""},
    NamedKey{Key::page_down, "PageDown", ""},
    NamedKey{Key::arrow_up, "ArrowUp", "Up"},
    NamedKey{Key::arrow_down, "ArrowDown", "Down"},
    NamedKey{Key::arrow_left, "ArrowLeft", "Left"},
    NamedKey{Key::arrow_right, "ArrowRight", "Right"},
};

// Letters and digits carry their upper-case ASCII codes and F1 to F24 are consecutive values;
// key_name's range checks depend on both.
constexpr auto key_value(Key key) { return static_cast<std::uint16_t>(key); }

// Byte by byte, under the current C locale; lengths must match first.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

// Only spaces and tabs are removed; an all-blank part becomes empty, which parse_accelerator
// reports as an empty part.
std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Four spellings all give the Control modifier.
std::optional<Modifier> parse_modifier(std::string_view part) {
    for (std::string_view control : {"Ctrl", "Control", "CmdOrCtrl", "CommandOrControl"}) {
        if (equal_ignoring_case(part, control)) return Modifier::control;
    }
    if (equal_ignoring_case(part, "Alt")) return Modifier::alt;
    if (equal_ignoring_case(part, "Shift")) return Modifier::shift;
    if (equal_ignoring_case(part, "Super")) return Modifier::super;
    return std::nullopt;
}

// Letters are upper-cased, so "n" and "N" give the same key, whose value is the code of 'N';
// digits keep their own code; any other character is unknown.
std::optional<Key> parse_single_character(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u) != 0) return static_cast<Key>(std::toupper(u));
    if (std::isdigit(u) != 0) return static_cast<Key>(u);
    return std::nullopt;
}

// Two or three characters, F or f, then digits from 1 to 24 with no leading zero: "F12" gives f1 +
// 11, while "F0", "F01" and "F25" are refused.
std::optional<Key> parse_function_key(std::string_view part) {
    if (part.size() < 2 || part.size() > 3 || (part[0] != 'F' && part[0] != 'f')) return std::nullopt;
    int number = 0;
    for (char c : part.substr(1)) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (part[1] == '0' || number < 1 || number > 24) return std::nullopt;
    return static_cast<Key>(key_value(Key::f1) + number - 1);
}

std::optional<Key> parse_key(std::string_view part) {
    if (part.size() == 1) return parse_single_character(part[0]);
    // "KeyN" reads as the letter N; a fourth character that is not a letter, as in "Key1", makes
    // the part unknown.
    if (part.size() == 4 && starts_with_ignoring_case(part, "Key")) {
        if (std::isalpha(static_cast<unsigned char>(part[3])) != 0) return parse_single_character(part[3]);
        return std::nullopt;
    }
    // "Digit7" reads as the digit 7; "DigitX" is unknown.
    if (part.size() == 6 && starts_with_ignoring_case(part, "Digit")) {
        if (std::isdigit(static_cast<unsigned char>(part[5])) != 0) return parse_single_character(part[5]);
        return std::nullopt;
    }
    if (auto function_key = parse_function_key(part)) return function_key;
    // Checked last; no named key or alias can also pass the earlier checks.
    for (const auto& named : named_keys) {
        if (equal_ignoring_case(part, named.name) || (!named.alias.empty() && equal_ignoring_case(part, named.alias))) {
            return named.key;
        }
    }
    return std::nullopt;
}

// Inverse of parse_key in the service's notation; a value outside every range and the table gives
// "Unknown(n)", which does not parse back.
std::string key_name(Key key) {
    const auto value = key_value(key);
    if (value >= key_value(Key::a) && value <= key_value(Key::z)) {
        return std::string("Key") + static_cast<char>(value);
    }
    if (value >= key_value(Key::digit_0) && value <= key_value(Key::digit_9)) {
        return std::string("Digit") + static_cast<char>(value);
    }
    if (value >= key_value(Key::f1) && value <= key_value(Key::f24)) {
        return "F" + std::to_string(value - key_value(Key::f1) + 1);
    }
    for (const auto& named : named_keys) {
        if (named.key == key) return std::string(named.name);
    }
    return "Unknown(" + std::to_string(value) + ")";
}

std::string quoted(std::string_view text) { return "`" + std::string(text) + "`"; }

}  // namespace

// Splits on '+' and trims each part: "Ctrl + Shift + n" gives Ctrl, Shift, n. A leading, trailing
// or doubled '+' makes an empty part and fails, so the plus key itself cannot be named.
Result<HotKey> parse_accelerator(std::string_view text) {
    Modifier modifiers = Modifier::none;
    std::optional<Key> key;
    std::string_view rest = text;
    while (true) {
        const auto plus = rest.find('+');
        const auto part = trim(rest.substr(0, plus));
        if (part.empty()) return fail("accelerator " + quoted(text) + " has an empty part");
        // Checked before the part is read, so anything after the key, even a modifier such as in
        // "N+Ctrl", fails.
        if (key) {
            return fail("accelerator " + quoted(text) + " goes on after its key: " + quoted(part));
        }
        if (auto modifier = parse_modifier(part)) {
            // Modifiers are OR-ed, so repeats like "Ctrl+Control+N" are harmless and order among
            // them does not matter.
            modifiers = modifiers | *modifier;
        } else if (auto parsed = parse_key(part)) {
            key = parsed;
        } else {
            return fail("accelerator " + quoted(text) + " names an unknown key " + quoted(part));
        }
        if (plus == std::string_view::npos) break;
        rest = rest.substr(plus + 1);
    }
    if (!key) return fail("accelerator " + quoted(text) + " names no key");

    HotKey hot_key;
    hot_key.modifiers = modifiers;
    hot_key.key = *key;
    // Modifier bits sit from bit 16 up and the key value in the low 16 bits, so every spelling and
    // order of the same combination gets the same id.
    hot_key.id = (std::uint32_t{static_cast<std::uint8_t>(modifiers)} << 16) | key_value(*key);
    return hot_key;
}

// Modifiers always come in this order whatever the input order: "Shift+CmdOrCtrl+n" becomes
// "Control+Shift+KeyN", which parse_accelerator accepts again.
std::string to_string(const HotKey& hot_key) {
    std::string text;
    const std::array<std::pair<Modifier, std::string_view>, 4> order{{
        {Modifier::control, "Control"},
        {Modifier::alt, "Alt"},
        {Modifier::shift, "Shift"},
        {Modifier::super, "Super"},
    }};
    for (const auto& [modifier, name] : order) {
        if (has(hot_key.modifiers, modifier)) {
            text += name;
            text += '+';
        }
    }
    return text + key_name(hot_key.key);
}

}  // namespace brivelta::platform
