#pragma once
// Which way the global hot keys can reach the program in the session it was started in, decided
// from facts of the session alone, so that the rule is the same for every backend and testable
// without a desktop.

#include <functional>
#include <string>

namespace brivelta::platform {

struct SessionFacts {
    bool wayland_session = false;  // WAYLAND_DISPLAY is set, or the session says it is Wayland
    bool x11_display = false;      // DISPLAY names an X display (an X11 session or XWayland)
};

enum class HotKeyMechanism : unsigned char {
    // Passive key grabs on an X display. Under a Wayland session that display is XWayland, so the
    // toolkit must run its windows there too.
    x11_grabs,
    // The desktop portal's global shortcuts, which also work for native Wayland windows.
    portal,
    // Neither: the hot-key service cannot start.
    none,
};

// An X11 session uses its grabs without asking the portal. A Wayland session prefers the portal
// (grabs on XWayland see keys only while an X11 window has the focus) and falls back to XWayland;
// without an X display the portal is the only way. portal_offers_global_shortcuts is called at
// most once, and only when its answer decides.
HotKeyMechanism choose_hot_key_mechanism(const SessionFacts& facts,
                                         const std::function<bool()>& portal_offers_global_shortcuts);

// What the hot-key service's failure says when no mechanism exists, in words a user can act on.
std::string no_hot_key_mechanism_text(const SessionFacts& facts);

}  // namespace brivelta::platform
