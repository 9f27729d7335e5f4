#pragma once
// Turns the key events of grabbed keys into hot-key presses and releases: a key that is held
// down reports one press however often the server repeats it, and one release when let go.

#include <optional>
#include <vector>

#include "platform/hotkey.hpp"

namespace brivelta::platform::gtk::x11 {

class HeldKeys {
public:
    // The event to report for a press of the key code that matched hot_key, or nothing when
    // the key is already held (a repeat).
    std::optional<HotKeyEvent> press(unsigned int keycode, const HotKey& hot_key);
    // The release of a held key code, with the hot key its press reported; nothing for a key
    // code that was not held.
    std::optional<std::pair<HotKey, HotKeyEvent>> release(unsigned int keycode);

private:
    struct Held {
        unsigned int keycode;
        HotKey hot_key;
    };
    std::vector<Held> held_;
};

}  // namespace brivelta::platform::gtk::x11
