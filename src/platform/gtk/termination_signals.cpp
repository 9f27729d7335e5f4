#include "platform/gtk/termination_signals.hpp"

#include <glib-unix.h>
#include <signal.h>

#include <mutex>

#include "platform/gtk/event_loop.hpp"

namespace brivelta::platform::gtk {

void end_loop_on_termination_signals() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
            // GLib turns the signal into an event of the main context, so the request runs on the
            // UI thread like any other handler, never inside the signal handler.
            g_unix_signal_add(
                signal_number,
                [](gpointer) -> gboolean {
                    event_loop::request_end(0);
                    return G_SOURCE_CONTINUE;
                },
                nullptr);
        }
    });
}

}  // namespace brivelta::platform::gtk
