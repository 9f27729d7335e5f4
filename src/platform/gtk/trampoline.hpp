#pragma once
// Every callback through which GTK, WebKit or X11 calls program code goes through guarded():
// a panic in the handler has already been logged by the hook; here it is caught so that it
// never unwinds through C frames, and the event loop is told to end with exit code 101 once
// the current event has been handled.

#include <utility>

#include "platform/panic.hpp"

namespace brivelta::platform::gtk {

// Ends the running event loop with exit code 101 after the current event (idempotent).
void stop_loop_after_panic();

template <class F>
void guarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (const PanicUnwind&) {
        stop_loop_after_panic();
    } catch (...) {
        // No program code throws across this boundary; anything else is a defect that must
        // not unwind into C either.
        stop_loop_after_panic();
    }
}

}  // namespace brivelta::platform::gtk
