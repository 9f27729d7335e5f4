// A flush of the connection proved not enough: the tray host still saw NoReply ("recipient
// disconnected ... without replying") on a loaded machine, that is the daemon met the end of
// the connection before the reply. The flush tells only what GDBus's writer thread believes it
// has written. The daemon handles a connection's messages in the order they were sent, so the
// answer to a call made now proves that it has received (and passed on) everything queued
// before it.

#include "platform/gtk/session_bus_settle.hpp"

#include <gio/gio.h>

namespace brivelta::platform::gtk {
namespace {

// A bus that hangs must not hang the exit; a daemon that works answers within milliseconds.
constexpr int kSettleTimeoutMs = 5000;

}  // namespace

void settle_session_bus() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    if (!g_dbus_connection_is_closed(bus)) {
        GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "GetId", nullptr,
                                                       G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
                                                       kSettleTimeoutMs, nullptr, nullptr);
        if (answer) g_variant_unref(answer);
    }
    g_object_unref(bus);
}

}  // namespace brivelta::platform::gtk
