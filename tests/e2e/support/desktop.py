"""Desktop services beside a harness Session: the session bus the program runs on, a test tray
watcher and a fake notification server on it, key presses through xdotool, and the tray
item's menu through dbusmenu."""

import contextlib
import json
import os
import select
import subprocess
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from harness import kill_group, program_path, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
WATCHER = "org.kde.StatusNotifierWatcher"


def program_pid(session, timeout=20.0):
    """The pid of the program inside the session's dbus-run-session."""
    exe = os.path.realpath(program_path())

    def lookup():
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.getpgid(int(entry)) != session.process.pid:
                    continue
                if os.path.realpath(f"/proc/{entry}/exe") == exe:
                    return int(entry)
            except OSError:
                continue
        return None

    return wait_for(lookup, timeout, what="the program's process")


def bus_address(session, timeout=20.0):
    """The address of the session bus that dbus-run-session gave the program."""
    pid = program_pid(session, timeout)

    def read():
        with open(f"/proc/{pid}/environ", "rb") as environ:
            for entry in environ.read().split(b"\0"):
                if entry.startswith(b"DBUS_SESSION_BUS_ADDRESS="):
                    return entry.split(b"=", 1)[1].decode()
        return None

    return wait_for(read, timeout, what="the session bus address")


def records(path):
    """What fake_notifications.py has written to its record file so far (one JSON object a line)."""
    try:
        with open(path, encoding="utf-8") as lines:
            return [json.loads(line) for line in lines]
    except FileNotFoundError:
        return []


class Helper:
    """A helper script on the bus; started, waited for ("ready") and ended by the test."""

    def __init__(self, address, script, *args):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        self.process = subprocess.Popen([PYTHON, os.path.join(HERE, script), *args], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        ready, _, _ = select.select([self.process.stdout], [], [], 15)
        line = self.process.stdout.readline() if ready else b"(nothing within 15 s)"
        if line.strip() != b"ready":
            self.stop()
            raise AssertionError(f"{script} did not start: {line!r}")

    def stop(self):
        """Ends it; returns what it printed after "ready", line by line."""
        if self.process.stdout.closed:
            return []
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)
        lines = [line.decode(errors="replace").rstrip("\n") for line in self.process.stdout]
        self.process.stdout.close()
        return lines


class Bus:
    """A client connection to the program's session bus."""

    def __init__(self, address):
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)

    def close(self):
        try:
            self.connection.close_sync(None)
        except GLib.Error:
            pass  # the bus went away with the program

    def call(self, name, path, interface, method, args=None, reply="", timeout_ms=5000):
        result = self.connection.call_sync(name, path, interface, method, args,
                                           GLib.VariantType(reply) if reply else None,
                                           Gio.DBusCallFlags.NONE, timeout_ms, None)
        return result.unpack() if result is not None else None

    def prop(self, name, path, interface, prop):
        (value,) = self.call(name, path, "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", (interface, prop)), "(v)")
        return value

    def registered_items(self):
        try:
            return list(self.prop(WATCHER, "/StatusNotifierWatcher", WATCHER,
                                  "RegisteredStatusNotifierItems"))
        except GLib.Error:
            return []


class TrayItem:
    """The program's StatusNotifierItem, found through the watcher."""

    def __init__(self, bus, entry):
        self.bus = bus
        slash = entry.index("/")
        self.name, self.path = entry[:slash], entry[slash:]

    def prop(self, prop):
        return self.bus.prop(self.name, self.path, "org.kde.StatusNotifierItem", prop)

    def menu_layout(self):
        menu = self.prop("Menu")
        _revision, layout = self.bus.call(self.name, menu, "com.canonical.dbusmenu", "GetLayout",
                                          GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        return layout

    def menu_items(self):
        """[(id, label, enabled, visible)] of the menu's top level."""
        _root, _props, children = self.menu_layout()
        items = []
        for child_id, props, _grandchildren in children:
            items.append((child_id, props.get("label", ""), props.get("enabled", True),
                          props.get("visible", True)))
        return items

    def click(self, label):
        for child_id, text, _enabled, _visible in self.menu_items():
            if text == label:
                self.bus.call(self.name, self.prop("Menu"), "com.canonical.dbusmenu", "Event",
                              GLib.Variant("(isvu)", (child_id, "clicked", GLib.Variant("i", 0), 0)))
                return
        raise AssertionError(f"no menu item {label!r} in {self.menu_items()}")


def wait_tray_item(bus, timeout=20.0):
    entries = wait_for(bus.registered_items, timeout, what="a registered tray item")
    return TrayItem(bus, entries[0])


def press(session, *keys, hold=None):
    """Sends key combinations with xdotool to the session's display. With hold, keeps the
    first combination down for that many seconds."""
    env = dict(os.environ, DISPLAY=session.xvfb.name)
    if hold is not None:
        subprocess.run(["xdotool", "keydown", keys[0]], env=env, check=True, timeout=10)
        time.sleep(hold)
        subprocess.run(["xdotool", "keyup", keys[0]], env=env, check=True, timeout=10)
        return
    subprocess.run(["xdotool", "key", *keys], env=env, check=True, timeout=10)


def second_copy(session, timeout=60.0):
    """Runs another copy of the program on the same display, log folder and bus setup; returns
    its exit code and output."""
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "DISPLAY": session.xvfb.name,
        "HOME": os.path.join(session.root, "home"),
        "TMPDIR": session.tmp,
        "XDG_DATA_HOME": os.path.join(session.root, "data"),
        "XDG_CACHE_HOME": os.path.join(session.root, "cache"),
        "XDG_CONFIG_HOME": os.path.join(session.root, "config"),
        "XDG_RUNTIME_DIR": os.path.join(session.root, "runtime"),
        "GDK_BACKEND": "x11",
        "NO_AT_BRIDGE": "1",
        "LANG": "C.UTF-8",
    }
    config = os.path.join(session.root, "session.conf")
    process = subprocess.Popen(["dbus-run-session", "--config-file", config, "--", program_path()],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=timeout)
    finally:
        left = kill_group(process)
    if left:
        raise AssertionError(f"the second copy left processes behind: {left}")
    return process.returncode, output.decode(errors="replace")


def fallback_tray_icon(session):
    """Whether the program shows its fallback icon: the indicator library puts up an XEmbed icon
    window (a top-level window with _XEMBED_INFO) while no tray host has taken its item, and takes
    it down once one has. Seen from the X server, this tells the test that the program itself
    knows about the host, which the watcher's registration alone does not."""
    info = session.display.intern_atom("_XEMBED_INFO")
    for window in session.top_windows():
        try:
            if window.get_full_property(info, info) is not None:
                return True
        except Exception:  # a window that went away meanwhile
            continue
    return False


@contextlib.contextmanager
def tray_host(session):
    """A tray host (the test watcher) on the session's bus, with the program's item registered
    and taken up by the program: only then does a close request hide the window rather than
    minimize it."""
    # First the program's own view without a host (its fallback icon), so that the icon's going
    # away below is the program taking up the host.
    wait_for(lambda: fallback_tray_icon(session), 40, what="the program's fallback tray icon")
    address = bus_address(session)
    bus = Bus(address)
    watcher = Helper(address, "sni_watcher.py")
    try:
        wait_tray_item(bus)
        wait_for(lambda: not fallback_tray_icon(session), 20, what="the program's item taken by the tray host")
        yield watcher
    finally:
        watcher.stop()
        bus.close()
