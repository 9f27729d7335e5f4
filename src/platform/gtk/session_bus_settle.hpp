#pragma once
// Before the process ends: make sure the bus daemon has taken every message this process
// queued on the session bus (above all the tray host's reply to its click on "quit").

namespace brivelta::platform::gtk {

// Blocks until the daemon has answered a call queued after everything sent so far, or for a
// bounded time when the bus does not answer. Only for a process that has used the bus: it
// would otherwise connect (and could start a bus) just for this.
void settle_session_bus();

}  // namespace brivelta::platform::gtk
