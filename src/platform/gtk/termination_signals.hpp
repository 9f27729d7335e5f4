#pragma once
// SIGTERM, SIGINT and SIGHUP (the session logging out, a service manager stopping the program,
// kill, Ctrl+C in a terminal) end the event loop the way the tray's quit item does: with exit
// code 0 after the clean-up, which takes the tray icon and its folder away.

namespace brivelta::platform::gtk {

// Installs the handlers once per process; the signals are taken from the default action at once
// and acted on by the event loop (also when one arrives before the loop runs).
void end_loop_on_termination_signals();

}  // namespace brivelta::platform::gtk
