/*
 * Translates hot keys into X11 terms without talking to the server: keysyms for keys, modifier
 * bits for modifier sets, and the lock-key masks that must be grabbed alongside each hot key. The
 * grab code asks for keysym_for() and modifier_mask() per hot key, takes lock_combinations() once
 * per display, and masks events with lock_bits() when matching.
 */
#include "platform/gtk/hotkey_x11_keys.hpp"

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/keys.hpp"

namespace brivelta::platform::gtk::x11 {
namespace {

constexpr auto value(Key key) { return static_cast<std::uint16_t>(key); }

bool in_range(Key key, Key first, Key last) { return value(key) >= value(first) && value(key) <= value(last); }

}  // namespace

std::optional<std::uint32_t> keysym_for(Key key) {
    // Lower-case letters: the keysym a plain press of the key produces in the first group.
    if (in_range(key, Key::a, Key::z)) return XK_a + (value(key) - value(Key::a));
    if (in_range(key, Key::digit_0, Key::digit_9)) return XK_0 + (value(key) - value(Key::digit_0));
    // XK_F1 to XK_F24 are consecutive keysyms, so the same offset arithmetic holds; any key
    // outside these ranges and the switch gives nothing.
    if (in_range(key, Key::f1, Key::f24)) return XK_F1 + (value(key) - value(Key::f1));
    switch (key) {
        case Key::space: return XK_space;
        case Key::enter: return XK_Return;
        case Key::tab: return XK_Tab;
        case Key::escape: return XK_Escape;
        case Key::backspace: return XK_BackSpace;
        case Key::del: return XK_Delete;
        case Key::insert: return XK_Insert;
        case Key::home: return XK_Home;
        case Key::end: return XK_End;
        case Key::page_up: return XK_Page_Up;
        case Key::page_down: return XK_Page_Down;
        case Key::arrow_up: return XK_Up;
        case Key::arrow_down: return XK_Down;
        case Key::arrow_left: return XK_Left;
        case Key::arrow_right: return XK_Right;
        default: return std::nullopt;
    }
}

unsigned int modifier_mask(Modifier modifiers, const ModifierMasks& masks) {
    unsigned int mask = 0;
    if (has(modifiers, Modifier::control)) mask |= ControlMask;
    if (has(modifiers, Modifier::shift)) mask |= ShiftMask;
    // Alt and Super use whatever bit the display maps Alt_L and Super_L to, falling back to
    // Mod1Mask and Mod4Mask when no bit was found.
    if (has(modifiers, Modifier::alt)) mask |= masks.alt != 0 ? masks.alt : Mod1Mask;
    if (has(modifiers, Modifier::super)) mask |= masks.super != 0 ? masks.super : Mod4Mask;
    return mask;
}

unsigned int lock_bits(const ModifierMasks& masks) { return LockMask | masks.num_lock | masks.scroll_lock; }

std::vector<unsigned int> lock_combinations(const ModifierMasks& masks) {
    // CapsLock is always included; NumLock and ScrollLock are added only when mapped, and the find
    // skips one that shares a mask already in the list.
    std::vector<unsigned int> locks{LockMask};
    for (unsigned int extra : {masks.num_lock, masks.scroll_lock}) {
        if (extra != 0 && std::ranges::find(locks, extra) == locks.end()) locks.push_back(extra);
    }
    std::vector<unsigned int> combinations;
    const unsigned int count = 1u << locks.size();
    // Each subset index picks locks by its bits. With NumLock on Mod2Mask and ScrollLock unmapped,
    // locks is {LockMask, Mod2Mask} and the result is {0, LockMask, Mod2Mask, LockMask|Mod2Mask};
    // index 0 always gives the plain mask first.
    for (unsigned int subset = 0; subset < count; ++subset) {
        unsigned int mask = 0;
        for (std::size_t bit = 0; bit < locks.size(); ++bit) {
            if ((subset & (1u << bit)) != 0) mask |= locks[bit];
        }
        combinations.push_back(mask);
    }
    return combinations;
}

}  // namespace brivelta::platform::gtk::x11
