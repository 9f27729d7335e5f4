#pragma once
// Hot keys in Win32's terms: RegisterHotKey's modifier flags and virtual-key codes.

#include <optional>

#include "platform/hotkey.hpp"

namespace brivelta::platform::win32 {

// MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN as the set says.
unsigned modifier_flags(Modifier modifiers);

// The virtual-key code of the key; main-row digits are '0'..'9', never the keypad's.
// Nothing for a key Windows has no code for.
std::optional<unsigned> virtual_key(Key key);

}  // namespace brivelta::platform::win32
