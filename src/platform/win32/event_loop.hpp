#pragma once
// The end of the Win32 message loop: the requested exit code and whether a handler panicked.
// A panic wins over any later exit request. The loop belongs to the thread that called
// bind_to_this_thread(); requests from other threads are posted to it.

namespace brivelta::platform::win32::event_loop {

// Records the calling thread as the loop's thread (the application build calls it).
void bind_to_this_thread();
// True on the loop's thread.
bool on_loop_thread();
// Asks the loop to end with the code once the current message has been handled; thread-safe.
// False when no loop thread is bound.
bool request_end(int code);
// Ends the loop with exit code 101 after the current message (idempotent).
void stop_after_panic();
// The code run() returns: 101 after a panic, else the last requested code (0 when none).
int exit_code();
bool panicked();

}  // namespace brivelta::platform::win32::event_loop
