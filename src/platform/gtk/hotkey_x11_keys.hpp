#pragma once
// What a hot key means to X11: the keysym of its key, the modifier mask of its modifier set,
// and the lock-key combinations that must be grabbed beside it so that the hot key works with
// CapsLock, NumLock or ScrollLock on. Pure functions; the X calls live in hotkey_x11_grab.cpp.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/hotkey.hpp"

namespace brivelta::platform::gtk::x11 {

// The keysym of a key (main-row digits, never the keypad), or nothing for a key X11 has no
// keysym for.
std::optional<std::uint32_t> keysym_for(Key key);

// The modifier masks of the display (from its modifier mapping); 0 where a key is not mapped.
struct ModifierMasks {
    unsigned int alt = 0;
    unsigned int super = 0;
    unsigned int num_lock = 0;
    unsigned int scroll_lock = 0;
};

// The mask of a modifier set; Alt and Super fall back to Mod1 and Mod4 when the display does
// not map them.
unsigned int modifier_mask(Modifier modifiers, const ModifierMasks& masks);

// Every combination of the lock masks (CapsLock always, NumLock and ScrollLock when mapped),
// the empty one first, each lock counted once.
std::vector<unsigned int> lock_combinations(const ModifierMasks& masks);

// The lock bits of a state, to compare an event's state with a hot key's mask.
unsigned int lock_bits(const ModifierMasks& masks);

}  // namespace brivelta::platform::gtk::x11
