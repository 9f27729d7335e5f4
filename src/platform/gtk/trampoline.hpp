#pragma once
// Every callback through which GTK, WebKit or X11 calls program code goes through guarded():
// a panic in the handler has already been logged by the hook; here it is caught so that it
// never unwinds through C frames, and the event loop is told to end with exit code 101 once
// the current event has been handled. Any other exception is logged as a panic at this
// boundary first (the default argument names the callback that called guarded()).
//
// Once the loop has been asked to end, no further handler runs: the exit (or the panic's
// end) comes before any later event of the program.

#include <exception>
#include <source_location>
#include <utility>

#include "platform/callback_boundary.hpp"
#include "platform/panic.hpp"

namespace brivelta::platform::gtk {

// Ends the running event loop with exit code 101 after the current event (idempotent).
void stop_loop_after_panic();
// True once an exit or a panic has asked the loop to end.
bool loop_ending();

template <class F>
void guarded(F&& handler, std::source_location boundary = std::source_location::current()) noexcept {
    if (loop_ending()) return;
    try {
        std::forward<F>(handler)();
    } catch (const PanicUnwind&) {
        stop_loop_after_panic();
    } catch (...) {
        report_escaped_exception(std::current_exception(), boundary);
        stop_loop_after_panic();
    }
}

}  // namespace brivelta::platform::gtk
