#!/usr/bin/python3
"""A StatusNotifierWatcher for tests, on the session bus of DBUS_SESSION_BUS_ADDRESS.

Keeps the registered items (as "BUS_NAME/OBJECT/PATH"), drops an item when its owner leaves
the bus, and says that a host is present so that items register as for a real tray. Prints
"ready" on standard output once it owns its name, then "registered ENTRY" and
"unregistered ENTRY" as items come and go, and runs until terminated.
"""

import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


class Watcher:
    def __init__(self):
        self.items = []  # (owner, entry)
        self.connection = None
        self.info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]

    def emit(self, signal_name, entry):
        self.connection.emit_signal(None, PATH, NAME, signal_name, GLib.Variant("(s)", (entry,)))
        self.connection.emit_signal(None, PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                    GLib.Variant("(sa{sv}as)", (NAME, {}, ["RegisteredStatusNotifierItems"])))

    def on_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (service,) = params.unpack()
            # An item names either its bus name or its object path (then the sender is the name).
            entry = sender + service if service.startswith("/") else service + "/StatusNotifierItem"
            owner = sender if service.startswith("/") else service
            if all(e != entry for _, e in self.items):
                self.items.append((owner, entry))
                self.emit("StatusNotifierItemRegistered", entry)
                print("registered " + entry, flush=True)
            invocation.return_value(None)
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_get(self, connection, sender, path, interface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [entry for _, entry in self.items])
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if prop == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def on_owner_changed(self, connection, sender, path, interface, signal_name, params):
        name, _old, new = params.unpack()
        if new:
            return
        for owner, entry in list(self.items):
            if owner == name:
                self.items.remove((owner, entry))
                # Told first: when the item left because its program ended, the bus is ended
                # right after it and the signal below can no longer be sent.
                print("unregistered " + entry, flush=True)
                try:
                    self.emit("StatusNotifierItemUnregistered", entry)
                except GLib.Error:
                    pass

    def on_bus(self, connection, name):
        self.connection = connection
        connection.register_object(PATH, self.info, self.on_call, self.on_get, None)
        connection.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                    "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE,
                                    self.on_owner_changed)

    def on_name(self, connection, name):
        print("ready", flush=True)


def main():
    loop = GLib.MainLoop()
    watcher = Watcher()
    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE,
                     watcher.on_bus, watcher.on_name, lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
