#!/usr/bin/python3
"""A desktop-portal backend for tests: org.freedesktop.impl.portal.GlobalShortcuts on the session
bus of DBUS_SESSION_BUS_ADDRESS, under the name that the test's .portal file announces, for
Debian's real xdg-desktop-portal frontend to use.

    fake_shortcuts_portal.py RECORD [--refuse | --decline]

Appends one JSON line to RECORD for every call it gets ({"call": "BindShortcuts", "shortcuts":
[[id, {"description": ..., "preferred_trigger": ...}], ...]} and the like). BindShortcuts answers
success with every shortcut bound to its preferred trigger; with --refuse the response 2 (the
request ended otherwise), with --decline the response 1 (the user cancelled the dialog). The test drives activations through the extra interface
ru.brivelta.test.ShortcutsControl at /ru/brivelta/test: Activate(s id) emits Activated and then
Deactivated for that id in the last session created. Prints "ready" once it owns its name.
"""

import json
import signal
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.impl.portal.desktop.brivelta_test"
PATH = "/org/freedesktop/portal/desktop"
IMPL = "org.freedesktop.impl.portal.GlobalShortcuts"
XML = """
<node>
  <interface name="org.freedesktop.impl.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="o" direction="in"/><arg type="o" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <signal name="Activated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
    <signal name="Deactivated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
    <signal name="ShortcutsChanged"><arg type="o"/><arg type="a(sa{sv})"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.impl.portal.Session">
    <method name="Close"/>
    <signal name="Closed"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="ru.brivelta.test.ShortcutsControl">
    <method name="Activate"><arg type="s" direction="in"/></method>
  </interface>
</node>
"""


class Backend:
    def __init__(self, record, refusal):
        self.record = record
        self.refusal = refusal  # the response code of a bind, or None to bind
        self.connection = None
        self.sessions = {}  # session path -> registration id
        self.last_session = None
        self.bound = {}  # shortcut id -> details
        self.node = Gio.DBusNodeInfo.new_for_xml(XML)

    def note(self, entry):
        with open(self.record, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def on_call(self, connection, sender, path, interface, method, params, invocation):
        args = params.unpack()
        if interface == IMPL and method == "CreateSession":
            _handle, session, app_id, _options = args
            registration = connection.register_object(session, self.node.interfaces[1], self.on_call,
                                                      self.on_get, None)
            self.sessions[session] = registration
            self.last_session = session
            self.note({"call": "CreateSession", "session": session, "app_id": app_id})
            invocation.return_value(GLib.Variant("(ua{sv})", (0, {})))
        elif interface == IMPL and method == "BindShortcuts":
            _handle, session, shortcuts, parent, _options = args
            self.note({"call": "BindShortcuts", "session": session, "parent_window": parent,
                       "shortcuts": [[sid, details] for sid, details in shortcuts]})
            if self.refusal is not None:
                invocation.return_value(GLib.Variant("(ua{sv})", (self.refusal, {})))
                return
            bound = []
            for sid, details in shortcuts:
                self.bound[sid] = details
                bound.append((sid, {
                    "description": GLib.Variant("s", details.get("description", "")),
                    "trigger_description": GLib.Variant("s", details.get("preferred_trigger", "")),
                }))
            invocation.return_value(GLib.Variant("(ua{sv})", (0, {"shortcuts": GLib.Variant("a(sa{sv})", bound)})))
        elif interface == IMPL and method == "ListShortcuts":
            listed = [(sid, {"description": GLib.Variant("s", d.get("description", ""))})
                      for sid, d in self.bound.items()]
            invocation.return_value(GLib.Variant("(ua{sv})", (0, {"shortcuts": GLib.Variant("a(sa{sv})", listed)})))
        elif interface == "org.freedesktop.impl.portal.Session" and method == "Close":
            self.note({"call": "Close", "session": path})
            registration = self.sessions.pop(path, None)
            if registration is not None:
                connection.unregister_object(registration)
            invocation.return_value(None)
        elif interface == "ru.brivelta.test.ShortcutsControl" and method == "Activate":
            (sid,) = args
            if self.last_session is None:
                invocation.return_dbus_error("org.freedesktop.DBus.Error.Failed", "no session yet")
                return
            stamp = int(time.monotonic() * 1000)
            for signal_name in ("Activated", "Deactivated"):
                connection.emit_signal(None, PATH, IMPL, signal_name,
                                       GLib.Variant("(osta{sv})", (self.last_session, sid, stamp, {})))
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_get(self, connection, sender, path, interface, prop):
        if prop == "version":
            return GLib.Variant("u", 1)
        return None

    def on_bus(self, connection, name):
        self.connection = connection
        connection.register_object(PATH, self.node.interfaces[0], self.on_call, self.on_get, None)
        connection.register_object("/ru/brivelta/test", self.node.interfaces[2], self.on_call, self.on_get, None)


def main():
    record = sys.argv[1]
    options = sys.argv[2:]
    backend = Backend(record, 2 if "--refuse" in options else 1 if "--decline" in options else None)
    loop = GLib.MainLoop()
    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, backend.on_bus,
                     lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
