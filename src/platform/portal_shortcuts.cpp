/*
 * Turns a hot key into the portal's shortcut and back. portal_shortcut takes the id from
 * to_string, builds the description from readable, and builds the trigger from keysym_name with
 * the modifier names placed before it. hot_key_of_shortcut reverses the mapping by comparing ids.
 */
#include "platform/portal_shortcuts.hpp"

#include <array>
#include <cctype>
#include <utility>

#include "platform/keys.hpp"

namespace brivelta::platform {
namespace {

// Gives the key's underlying number, so the range checks below can compare keys as integers.
constexpr auto value(Key key) { return static_cast<std::uint16_t>(key); }

// xkbcommon's keysym names (without the XKB_KEY_ prefix) of the named keys.
constexpr std::array<std::pair<Key, std::string_view>, 15> keysym_names{{
    {Key::space, "space"},
    {Key::enter, "Return"},
    {Key::tab, "Tab"},
    {Key::escape, "Escape"},
    {Key::backspace, "BackSpace"},
    {Key::del, "Delete"},
    {Key::insert, "Insert"},
    {Key::home, "Home"},
    {Key::end, "End"},
    {Key::page_up, "Page_Up"},
    {Key::page_down, "Page_Down"},
    {Key::arrow_up, "Up"},
    {Key::arrow_down, "Down"},
    {Key::arrow_left, "Left"},
    {Key::arrow_right, "Right"},
}};

std::string keysym_name(Key key) {
    const auto v = value(key);
    // The keysym of the unshifted key: a letter's is its small letter.
    if (v >= value(Key::a) && v <= value(Key::z)) return std::string(1, static_cast<char>(std::tolower(v)));
    // The character is the key's own number, so this only works if digit_0..digit_9 are numbered
    // as the digit characters.
    if (v >= value(Key::digit_0) && v <= value(Key::digit_9)) return std::string(1, static_cast<char>(v));
    // Assumes f1..f24 are contiguous: f1 gives "F1", and f1 + 4 gives "F5".
    if (v >= value(Key::f1) && v <= value(Key::f24)) return "F" + std::to_string(v - value(Key::f1) + 1);
    for (const auto& [named, name] : keysym_names) {
        if (named == key) return std::string(name);
    }
    // The key has no name: it is not a letter, digit or function key and is not in the table.
    return {};
}

// The shorter spelling people read on key caps, for the description.
std::string readable(const HotKey& hot_key) {
    std::string text;
    if (has(hot_key.modifiers, Modifier::control)) text += "Ctrl+";
    if (has(hot_key.modifiers, Modifier::alt)) text += "Alt+";
    if (has(hot_key.modifiers, Modifier::shift)) text += "Shift+";
    if (has(hot_key.modifiers, Modifier::super)) text += "Super+";
    const auto v = value(hot_key.key);
    if ((v >= value(Key::a) && v <= value(Key::z)) || (v >= value(Key::digit_0) && v <= value(Key::digit_9))) {
        // Letters and digits are written as the key's own character, without the tolower that
        // keysym_name applies.
        return text + static_cast<char>(v);
    }
    return text + keysym_name(hot_key.key);
}

}  // namespace

PortalShortcut portal_shortcut(const HotKey& hot_key) {
    PortalShortcut shortcut;
    shortcut.id = to_string(hot_key);
    shortcut.description = "Бривельта: " + readable(hot_key);
    const std::string key = keysym_name(hot_key.key);
    // With no keysym name, the trigger stays empty, and the modifiers are not written either.
    if (key.empty()) return shortcut;
    // The modifier names of xkbcommon, in the order the specification's examples use.
    constexpr std::array<std::pair<Modifier, std::string_view>, 4> modifiers{{
        {Modifier::control, "CTRL"},
        {Modifier::alt, "ALT"},
        {Modifier::shift, "SHIFT"},
        {Modifier::super, "LOGO"},
    }};
    // The order comes from this array, not from the hot key: control and shift with key n give
    // "CTRL+SHIFT+n".
    for (const auto& [modifier, name] : modifiers) {
        if (has(hot_key.modifiers, modifier)) {
            shortcut.preferred_trigger += name;
            shortcut.preferred_trigger += '+';
        }
    }
    shortcut.preferred_trigger += key;
    return shortcut;
}

std::optional<HotKey> hot_key_of_shortcut(std::span<const HotKey> hot_keys, std::string_view id) {
    for (const HotKey& hot_key : hot_keys) {
        // A linear search; if two hot keys print the same, the first one wins.
        if (to_string(hot_key) == id) return hot_key;
    }
    return std::nullopt;
}

}  // namespace brivelta::platform
