#pragma once
// The global hot-key service on X11: grabs its hot keys on the root window while the
// application is built and reports presses and releases to the handler on the UI thread.

#include <memory>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

// name() is "global-shortcut". setup() grabs the keys in order and fails with
// "HotKey already registered: <hot key>" for the first that another client holds, releasing
// the ones it grabbed before; without an X11 display it fails with a text that says so.
std::unique_ptr<platform::Service> create_global_shortcut_service(std::vector<platform::HotKey> hot_keys,
                                                                  platform::HotKeyHandler handler);

}  // namespace brivelta::platform::gtk
