#pragma once
// The global hot-key service ("global-shortcut") of the GTK backend. It picks its mechanism from
// the session before the display is opened: X11 key grabs in an X11 session, the desktop
// portal's global shortcuts under Wayland when the portal has them, else X11 grabs on XWayland,
// with the toolkit then kept on its X11 backend so that the grabs see the program's keys.

#include <memory>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

class GlobalShortcutService : public platform::Service {
public:
    // Called by the application before it opens the display: chooses the mechanism and, for X11
    // grabs, limits the toolkit to its X11 backend. Fails, with a text a user can act on, when
    // the session has neither a portal with global shortcuts nor an X display.
    virtual Status choose_before_display() = 0;
};

// Without choose_before_display(), setup() takes X11 grabs on an X11 display and the portal on
// any other.
std::unique_ptr<platform::Service> create_global_shortcut_service(std::vector<platform::HotKey> hot_keys,
                                                                  platform::HotKeyHandler handler);

}  // namespace brivelta::platform::gtk
