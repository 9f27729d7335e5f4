#pragma once
// Before the process ends: make sure the bus daemon has taken every message this process
// queued on the session bus (above all the tray host's reply to its click on "quit").

#include <gio/gio.h>

namespace brivelta::platform::gtk {

// A reference to the session bus connection the tray uses, taken while the tray still holds
// it: without one, removing the tray drops the last reference, the connection goes away with
// whatever it had not yet written, and asking for the bus afterwards gives a new connection.
// Only for a process that has used the bus (it would otherwise connect just for this).
GDBusConnection* hold_session_bus();

// Blocks until the daemon has answered a call queued after everything sent so far on the
// connection (bounded, for a bus that does not answer), then lets the connection go.
void settle_and_release(GDBusConnection* bus);

}  // namespace brivelta::platform::gtk
