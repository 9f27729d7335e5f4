#include "platform/gtk/event_loop.hpp"

#include <gtk/gtk.h>

#include <atomic>

#include "platform/gtk/trampoline.hpp"

namespace brivelta::platform::gtk {
namespace {

std::atomic<bool> panic_seen{false};
std::atomic<bool> end_requested{false};
std::atomic<int> requested_code{0};

gboolean quit_loop(gpointer) {
    if (gtk_main_level() > 0) gtk_main_quit();
    return G_SOURCE_REMOVE;
}

void schedule_quit() {
    // Posted rather than called: the current event finishes first, and the call is safe from
    // any thread.
    g_idle_add_full(G_PRIORITY_HIGH, quit_loop, nullptr, nullptr);
}

}  // namespace

void stop_loop_after_panic() {
    panic_seen = true;
    end_requested = true;
    schedule_quit();
}

bool loop_ending() { return end_requested; }

namespace event_loop {

void request_end(int code) {
    requested_code = code;
    end_requested = true;
    schedule_quit();
}

int exit_code() { return panic_seen ? 101 : requested_code.load(); }

bool panicked() { return panic_seen; }

void reset() {
    panic_seen = false;
    end_requested = false;
    requested_code = 0;
}

}  // namespace event_loop
}  // namespace brivelta::platform::gtk
