#pragma once
// The hot keys as the desktop portal's global shortcuts: an identifier, a description the
// desktop shows in its shortcut settings, and the preferred trigger in the notation of the
// freedesktop shortcuts specification ("CTRL+n": modifiers, then an xkbcommon keysym name).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/hotkey.hpp"

namespace brivelta::platform {

struct PortalShortcut {
    std::string id;
    std::string description;
    std::string preferred_trigger;  // empty for a key the notation has no name for
};

// The id is the hot key in the service's own notation ("Control+KeyN"), so it is stable
// across runs and the desktop keeps the user's choice of trigger for it.
PortalShortcut portal_shortcut(const HotKey& hot_key);

// The hot key whose shortcut carries the id, or nothing.
std::optional<HotKey> hot_key_of_shortcut(std::span<const HotKey> hot_keys, std::string_view id);

}  // namespace brivelta::platform
