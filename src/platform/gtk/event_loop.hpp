#pragma once
// The process-wide state of the GTK event loop's end: the requested exit code and whether a
// handler panicked. A panic wins over any later exit request.

namespace brivelta::platform::gtk::event_loop {

// Asks the running loop to end with the code after the current event; thread-safe.
void request_end(int code);
// The code run() returns: 101 after a panic, else the last requested code (0 when none).
int exit_code();
bool panicked();
// For a fresh run in the same process (tests).
void reset();

}  // namespace brivelta::platform::gtk::event_loop
