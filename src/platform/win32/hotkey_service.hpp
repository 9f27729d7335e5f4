#pragma once
// The global hot-key service on Windows: RegisterHotKey on a message-only window of the UI
// thread, presses delivered there, releases from a watcher thread per press.

#include <memory>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::win32 {

// name() is "global-shortcut". setup() registers the keys in order and fails with
// "HotKey already registered: <hot key>" for the first that another program (or another copy)
// holds, unregistering the ones it registered before.
std::unique_ptr<Service> create_global_shortcut_service(std::vector<HotKey> hot_keys, HotKeyHandler handler);

}  // namespace brivelta::platform::win32
