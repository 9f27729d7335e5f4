#pragma once
// The hot keys as passive key grabs on the X11 root window, reported on the UI thread.

#include <memory>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

// setup() grabs the keys in order and fails with "HotKey already registered: <hot key>" for the
// first that another client holds, releasing the ones it grabbed before; on a display that is
// not X11 it fails with a text that says so.
std::unique_ptr<platform::Service> create_x11_hot_key_service(std::vector<platform::HotKey> hot_keys,
                                                              platform::HotKeyHandler handler);

}  // namespace brivelta::platform::gtk
