/*
 * Translates the program's modifier sets and keys into the values RegisterHotKey takes: modifiers
 * bit by bit, keys by value ranges first and then a short table.
 */
#include "platform/win32/hotkey_keys.hpp"

#include <windows.h>

#include <array>
#include <utility>

#include "platform/keys.hpp"

namespace brivelta::platform::win32 {

unsigned modifier_flags(Modifier modifiers) {
    unsigned flags = 0;
    if (has(modifiers, Modifier::alt)) flags |= MOD_ALT;
    if (has(modifiers, Modifier::control)) flags |= MOD_CONTROL;
    if (has(modifiers, Modifier::shift)) flags |= MOD_SHIFT;
    // super maps to MOD_WIN; modifiers other than these four add no flag.
    if (has(modifiers, Modifier::super)) flags |= MOD_WIN;
    return flags;
}

std::optional<unsigned> virtual_key(Key key) {
    const auto value = static_cast<unsigned>(key);
    // Letters and main-row digits carry the same values as their virtual keys.
    if ((value >= unsigned{'A'} && value <= unsigned{'Z'}) || (value >= unsigned{'0'} && value <= unsigned{'9'})) {
        return value;
    }
    const auto f1 = static_cast<unsigned>(Key::f1);
    // Relies on Key::f1..Key::f24 being consecutive, as VK_F1..VK_F24 are: Key::f5 gives VK_F1 +
    // 4.
    if (value >= f1 && value <= static_cast<unsigned>(Key::f24)) return VK_F1 + (value - f1);
    // A key outside the ranges above and this table gets no code, and the hot-key service then
    // refuses to register it.
    static constexpr std::array<std::pair<Key, unsigned>, 15> named{{
        {Key::space, VK_SPACE},
        {Key::enter, VK_RETURN},
        {Key::tab, VK_TAB},
        {Key::escape, VK_ESCAPE},
        {Key::backspace, VK_BACK},
        {Key::del, VK_DELETE},
        {Key::insert, VK_INSERT},
        {Key::home, VK_HOME},
        {Key::end, VK_END},
        {Key::page_up, VK_PRIOR},
        {Key::page_down, VK_NEXT},
        {Key::arrow_up, VK_UP},
        {Key::arrow_down, VK_DOWN},
        {Key::arrow_left, VK_LEFT},
        {Key::arrow_right, VK_RIGHT},
    }};
    for (const auto& [named_key, code] : named) {
        if (named_key == key) return code;
    }
    return std::nullopt;
}

}  // namespace brivelta::platform::win32
