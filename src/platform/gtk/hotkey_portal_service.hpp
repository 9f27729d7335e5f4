#pragma once
// The hot keys as global shortcuts of the desktop portal (org.freedesktop.portal.GlobalShortcuts),
// for Wayland sessions: one portal session, the hot keys bound to it as shortcuts, and the
// portal's Activated and Deactivated signals reported as presses and releases on the UI thread.

#include <memory>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

// Whether the session bus has a portal that offers global shortcuts. Never starts a bus.
bool portal_offers_global_shortcuts();

// setup() creates the session and binds the shortcuts, each with the hot key's preferred
// trigger; a bind that the portal refuses or the user declines is a failure that says so.
std::unique_ptr<platform::Service> create_portal_hot_key_service(std::vector<platform::HotKey> hot_keys,
                                                                 platform::HotKeyHandler handler);

}  // namespace brivelta::platform::gtk
