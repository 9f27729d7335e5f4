#pragma once
// Every window procedure and callback through which Windows calls program code goes through
// guarded(): a panic in the handler has already been logged by the hook; here it is caught so
// that it never unwinds through the system's frames, and the message loop is told to end with
// exit code 101 once the current message has been handled. On a thread of the backend's own
// (the hot-key release watcher) a panic is logged and ends nothing.

#include <utility>

#include "platform/panic.hpp"
#include "platform/win32/event_loop.hpp"

namespace brivelta::platform::win32 {

template <class F>
void guarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (const PanicUnwind&) {
        if (event_loop::on_loop_thread()) event_loop::stop_after_panic();
    } catch (...) {
        // No program code throws across this boundary; anything else is a defect that must
        // not unwind into the system either.
        if (event_loop::on_loop_thread()) event_loop::stop_after_panic();
    }
}

}  // namespace brivelta::platform::win32
