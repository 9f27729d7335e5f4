#!/usr/bin/python3
"""Runs a program on a session bus that has a desktop portal with global shortcuts: the project's
fake backend (fake_shortcuts_portal.py), announced by a .portal file in a data folder of its own,
and Debian's real xdg-desktop-portal frontend in front of it. Meant to run inside
dbus-run-session, before the program:

    portal_launcher.py FOLDER [--refuse | --decline] -- PROGRAM

FOLDER receives the .portal file (under share/xdg-desktop-portal/portals), the backend's record of calls (portal-calls.jsonl) and the
frontend's output (portal.out). Once the frontend serves org.freedesktop.portal.GlobalShortcuts
the launcher becomes the program (exec), so that the program's exit code is the session's. The
backend and the frontend stay in the process group, which the harness ends.
"""

import os
import select
import subprocess
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FRONTEND = "/usr/libexec/xdg-desktop-portal"
DESKTOP = "brivelta-test"
PORTAL_FILE = """[portal]
DBusName=org.freedesktop.impl.portal.desktop.brivelta_test
Interfaces=org.freedesktop.impl.portal.GlobalShortcuts;
UseIn={desktop}
"""


def fail(message):
    print(f"portal_launcher: {message}", file=sys.stderr, flush=True)
    sys.exit(97)


def frontend_serves_shortcuts(bus):
    try:
        bus.call_sync("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                      "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", ("org.freedesktop.portal.GlobalShortcuts", "version")),
                      GLib.VariantType("(v)"), Gio.DBusCallFlags.NO_AUTO_START, 2000, None)
        return True
    except GLib.Error:
        return False


def main():
    args = sys.argv[1:]
    if "--" not in args:
        fail("usage: portal_launcher.py FOLDER [--refuse | --decline] -- PROGRAM")
    split = args.index("--")
    folder, options, program = args[0], args[1:split], args[split + 1:]
    portals = os.path.join(folder, "share", "xdg-desktop-portal", "portals")
    os.makedirs(portals, exist_ok=True)
    with open(os.path.join(portals, DESKTOP + ".portal"), "w") as out:
        out.write(PORTAL_FILE.format(desktop=DESKTOP))

    backend = subprocess.Popen([sys.executable, os.path.join(HERE, "fake_shortcuts_portal.py"),
                                os.path.join(folder, "portal-calls.jsonl"), *options],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    ready, _, _ = select.select([backend.stdout], [], [], 15)
    if not ready or backend.stdout.readline().strip() != b"ready":
        fail("the fake portal backend did not start")

    # The .portal file lies on the data folders; Debian 12's frontend (1.16) reads its portals
    # folder from XDG_DESKTOP_PORTAL_DIR rather than from them. The system's data folders stay
    # behind ours for the frontend's settings schemas.
    share = os.path.join(folder, "share")
    env = dict(os.environ, XDG_DATA_DIRS=share + ":/usr/local/share:/usr/share",
               XDG_DESKTOP_PORTAL_DIR=portals, XDG_CURRENT_DESKTOP=DESKTOP)
    with open(os.path.join(folder, "portal.out"), "wb") as out:
        subprocess.Popen([FRONTEND, "--verbose"], env=env, stdout=out, stderr=subprocess.STDOUT)

    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    deadline = time.monotonic() + 30
    while not frontend_serves_shortcuts(bus):
        if time.monotonic() > deadline:
            fail("xdg-desktop-portal did not offer global shortcuts within 30 s")
        time.sleep(0.1)
    bus.close_sync(None)
    os.execv(program[0], program)


if __name__ == "__main__":
    main()
