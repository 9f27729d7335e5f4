/*
 * Chooses how global hot keys reach the program from two session facts and, only when it matters,
 * one portal probe, and words the failure when no way exists. The chosen mechanism and the failure
 * text are computed separately, so callers ask for the text only after choose_hot_key_mechanism
 * answered none.
 */
#include "platform/hotkey_mechanism.hpp"

namespace brivelta::platform {

HotKeyMechanism choose_hot_key_mechanism(const SessionFacts& facts,
                                         const std::function<bool()>& portal_offers_global_shortcuts) {
    // A plain X11 session takes the grabs at once and the portal probe is never called.
    if (facts.x11_display && !facts.wayland_session) return HotKeyMechanism::x11_grabs;
    // An empty std::function counts as a portal without global shortcuts, so the choice falls
    // through to the display check.
    if (portal_offers_global_shortcuts && portal_offers_global_shortcuts()) return HotKeyMechanism::portal;
    // Reached with a Wayland session whose portal lacks shortcuts, or with no session facts at
    // all; XWayland grabs are the fallback and none means no X display.
    return facts.x11_display ? HotKeyMechanism::x11_grabs : HotKeyMechanism::none;
}

std::string no_hot_key_mechanism_text(const SessionFacts& facts) {
    std::string text = "this session offers no system-wide hot keys: ";
    text += facts.wayland_session ? "its desktop portal has no global shortcuts"
                                  : "there is no desktop portal with global shortcuts";
    text +=
        " (org.freedesktop.portal.GlobalShortcuts) and no X display (DISPLAY is not set) to grab "
        "the keys on; start the program in a session with XWayland or an X11 session, or on a "
        "desktop whose portal offers global shortcuts (KDE Plasma 5.27 or later)";
    return text;
}

}  // namespace brivelta::platform
