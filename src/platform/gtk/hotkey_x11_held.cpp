/*
 * Turns grabbed key events into hot-key events: press() records each key code it reports and
 * rejects that code while it stays recorded, so server repeats become one press, and release()
 * reports and drops it.
 */
#include "platform/gtk/hotkey_x11_held.hpp"

#include <algorithm>

namespace brivelta::platform::gtk::x11 {

std::optional<HotKeyEvent> HeldKeys::press(unsigned int keycode, const HotKey& hot_key) {
    // Repeats are told apart by key code alone, so a second press of a held code is ignored even
    // if it matched a different hot key.
    if (std::ranges::any_of(held_, [&](const Held& held) { return held.keycode == keycode; })) return std::nullopt;
    held_.push_back(Held{keycode, hot_key});
    return HotKeyEvent{hot_key.id, HotKeyState::pressed};
}

std::optional<std::pair<HotKey, HotKeyEvent>> HeldKeys::release(unsigned int keycode) {
    const auto found = std::ranges::find_if(held_, [&](const Held& held) { return held.keycode == keycode; });
    if (found == held_.end()) return std::nullopt;
    const HotKey hot_key = found->hot_key;
    // The hot key is copied out first because erase() destroys the entry.
    held_.erase(found);
    return std::pair{hot_key, HotKeyEvent{hot_key.id, HotKeyState::released}};
}

}  // namespace brivelta::platform::gtk::x11
