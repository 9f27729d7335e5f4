#!/usr/bin/python3
"""A notification server for tests (org.freedesktop.Notifications) on the session bus.

Every call is appended to the record file as one JSON line. While the hang file exists,
calls are taken and never answered, as a server that stopped responding would. On SIGUSR1 it
invokes the first action of the last notification shown, as a user clicking it would. Prints
"ready" once it owns its name; runs until terminated.

usage: fake_notifications.py RECORD_FILE HANG_FILE
"""

import json
import os
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""


class Server:
    def __init__(self, record, hang):
        self.record = record
        self.hang = hang
        self.next_id = 0
        self.last = None  # (connection, client, id, actions) of the last notification shown
        self.parked = []  # unanswered invocations, kept so they are never answered
        self.info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]

    def write(self, entry):
        with open(self.record, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def on_call(self, connection, sender, path, interface, method, params, invocation):
        hung = os.path.exists(self.hang)
        entry = {"method": method, "hung": hung}
        if method == "Notify":
            app, replaces, icon, summary, body, actions, _hints, timeout = params.unpack()
            entry.update(app=app, replaces=replaces, icon=icon, summary=summary, body=body,
                         actions=actions, timeout=timeout)
        elif method == "CloseNotification":
            entry["id"] = params.unpack()[0]
        self.write(entry)
        if hung:
            self.parked.append(invocation)
            return
        if method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("fake", "brivelta-tests", "1.0", "1.2")))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body", "actions", "icon-static"],)))
        elif method == "Notify":
            replaces = entry["replaces"]
            if replaces:
                new_id = replaces
            else:
                self.next_id += 1
                new_id = self.next_id
            invocation.return_value(GLib.Variant("(u)", (new_id,)))
            self.last = (connection, sender, new_id, entry["actions"])
        elif method == "CloseNotification":
            invocation.return_value(None)
            connection.emit_signal(sender, PATH, NAME, "NotificationClosed",
                                   GLib.Variant("(uu)", (entry["id"], 3)))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def invoke_action(self):
        if self.last and self.last[3]:
            connection, client, note, actions = self.last
            connection.emit_signal(client, PATH, NAME, "ActionInvoked", GLib.Variant("(us)", (note, actions[0])))
            self.write({"method": "ActionInvoked", "hung": False, "id": note, "action": actions[0]})
        return GLib.SOURCE_CONTINUE


def main():
    record, hang = sys.argv[1], sys.argv[2]
    loop = GLib.MainLoop()
    server = Server(record, hang)

    def on_bus(connection, name):
        connection.register_object(PATH, server.info, server.on_call, None, None)

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus,
                     lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, server.invoke_action)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
