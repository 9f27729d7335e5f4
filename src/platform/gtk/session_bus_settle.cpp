// Why the tray host could see NoReply ("recipient disconnected ... without replying") after its
// click on "quit": the reply is queued before the handler runs, but GDBus writes from a thread of
// its own, and removing the tray dropped the last reference to the connection, which then went
// away with the reply still queued on a loaded machine; the flush that followed asked for the bus
// anew and flushed a fresh connection. Holding the connection across the tray's removal fixes
// the first. For the second, a flush tells only what the writer thread believes it has written;
// the daemon handles a connection's messages in the order they were sent, so the answer to a
// call made now proves that it has received (and passed on) everything queued before it.

#include "platform/gtk/session_bus_settle.hpp"

namespace brivelta::platform::gtk {
namespace {

// A bus that hangs must not hang the exit; a daemon that works answers within milliseconds.
constexpr int kSettleTimeoutMs = 5000;

}  // namespace

GDBusConnection* hold_session_bus() { return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); }

void settle_and_release(GDBusConnection* bus) {
    if (!bus) return;
    if (!g_dbus_connection_is_closed(bus)) {
        GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                                                       G_DBUS_CALL_FLAGS_NONE, kSettleTimeoutMs, nullptr, nullptr);
        if (answer) g_variant_unref(answer);
    }
    g_object_unref(bus);
}

}  // namespace brivelta::platform::gtk
