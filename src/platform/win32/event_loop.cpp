#include "platform/win32/event_loop.hpp"

#include <windows.h>

#include <atomic>

namespace brivelta::platform::win32::event_loop {
namespace {

std::atomic<DWORD> loop_thread{0};
std::atomic<bool> panic_seen{false};
std::atomic<int> requested_code{0};

// Posted rather than called: the current message finishes first, and a modal loop (a menu, a
// dialog) that meets WM_QUIT ends and posts it on to the outer loop.
bool post_quit() {
    const DWORD thread = loop_thread.load();
    return thread != 0 && ::PostThreadMessageW(thread, WM_QUIT, 0, 0) != 0;
}

}  // namespace

void bind_to_this_thread() { loop_thread = ::GetCurrentThreadId(); }

bool on_loop_thread() { return loop_thread.load() == ::GetCurrentThreadId(); }

bool request_end(int code) {
    requested_code = code;
    return post_quit();
}

void stop_after_panic() {
    panic_seen = true;
    (void)post_quit();
}

int exit_code() { return panic_seen ? 101 : requested_code.load(); }

bool panicked() { return panic_seen; }

}  // namespace brivelta::platform::win32::event_loop
