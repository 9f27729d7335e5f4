"""Hot keys under Wayland: through the desktop portal's global shortcuts (Debian's real
xdg-desktop-portal frontend with the project's fake backend on the program's bus), and through
X11 grabs on XWayland when no portal has them."""

import json
import os
import time
import unittest

from gi.repository import GLib
from Xlib import X, error as xerror

from harness import Session, TestSite, wait_for
from support.desktop import HERE, PYTHON, Bus, bus_address, press, tray_host

TITLE = "Бривельта"
FATAL = "FATAL: не удалось запустить приложение: failed to initialize plugin `global-shortcut`: "
EXPECTED_SHORTCUTS = [
    ("Control+KeyN", "CTRL+n"),
    ("Control+KeyF", "CTRL+f"),
    ("Control+Digit1", "CTRL+1"),
    ("Control+Digit2", "CTRL+2"),
    ("Control+KeyT", "CTRL+t"),
]
# A Wayland session whose compositor socket is not there: the portal, or XWayland, must carry
# the hot keys.
MISSING_COMPOSITOR = {"WAYLAND_DISPLAY": "wayland-brivelta-missing"}


def portal_session(*options):
    launcher = [PYTHON, os.path.join(HERE, "portal_launcher.py"), "{root}", *options, "--"]
    return Session(extra_env=MISSING_COMPOSITOR, launcher=launcher)


def portal_calls(session):
    try:
        with open(os.path.join(session.root, "portal-calls.jsonl"), encoding="utf-8") as record:
            return [json.loads(line) for line in record]
    except FileNotFoundError:
        return []


def navigations(site, since=0):
    with site.lock:
        return [r["route"] for r in site.history[since:] if r.get("kind") == "navigate"]


def log_entries(session):
    return [line.split("]  ", 1)[1] for line in session.log().splitlines() if "]  " in line]


def other_client_can_grab(session, keysym_name):
    """Whether another X client can grab Control with the key, i.e. the program holds no grab."""
    display = session.display
    code = display.keysym_to_keycode(__import__("Xlib.XK", fromlist=["XK"]).string_to_keysym(keysym_name))
    caught = xerror.CatchError(xerror.BadAccess)
    root = display.screen().root
    root.grab_key(code, X.ControlMask, False, X.GrabModeAsync, X.GrabModeAsync, onerror=caught)
    display.sync()
    got = caught.get_error() is None
    root.ungrab_key(code, X.ControlMask)
    display.sync()
    return got


class Portal(unittest.TestCase):
    def test_binds_five_shortcuts_and_an_activation_navigates(self):
        with TestSite() as site, portal_session() as session, tray_host(session):
            site.wait_report("ready", timeout=40)
            window = session.find_window(TITLE)
            calls = portal_calls(session)
            self.assertEqual([c["call"] for c in calls], ["CreateSession", "BindShortcuts"], calls)
            bind = calls[1]
            self.assertEqual(bind["session"], calls[0]["session"])
            self.assertEqual([(sid, details["preferred_trigger"]) for sid, details in bind["shortcuts"]],
                             EXPECTED_SHORTCUTS)
            for _sid, details in bind["shortcuts"]:
                self.assertTrue(details["description"].startswith("Бривельта: Ctrl+"), details)
            # The keys went to the portal, not to X11 grabs.
            self.assertTrue(other_client_can_grab(session, "n"))

            session.request_close(window)
            wait_for(lambda: not session.viewable(window), 10, what="the window hidden")
            mark = len(site.history)
            bus = Bus(bus_address(session))
            try:
                bus.call("org.freedesktop.impl.portal.desktop.brivelta_test", "/ru/brivelta/test",
                         "ru.brivelta.test.ShortcutsControl", "Activate", GLib.Variant("(s)", ("Control+Digit2",)))
            finally:
                bus.close()
            wait_for(lambda: "/cash" in navigations(site, mark), 10, what="/cash after the activation")
            self.assertTrue(session.viewable(window))
            session.screenshot("portal-activated.png")
            time.sleep(1.0)
            self.assertEqual(navigations(site, mark), ["/cash"])  # one navigation per activation
            self.assertEqual([e for e in log_entries(session) if e.startswith("FATAL")], [])

    def test_a_refused_or_declined_bind_ends_the_program_with_the_fatal_line(self):
        for option, reason in (("--refuse", "the desktop portal refused to bind the hot keys (response 2)"),
                               ("--decline", "the hot keys were declined in the desktop's dialog")):
            with self.subTest(option=option), portal_session(option) as session:
                self.assertEqual(session.exit_code(timeout=60), 1, session.output())
                self.assertEqual(log_entries(session), ["запуск", FATAL + reason])
                # The session it created may be closed again after the refusal.
                self.assertEqual([c["call"] for c in portal_calls(session)][:2], ["CreateSession", "BindShortcuts"])
                self.assertEqual(session.windows_titled(TITLE), [])


class XWayland(unittest.TestCase):
    def test_without_a_portal_it_starts_on_x11_and_grabs_the_keys(self):
        # The toolkit is left to pick its backend itself (no GDK_BACKEND), as in a user's session.
        env = dict(MISSING_COMPOSITOR, GDK_BACKEND=None)
        with TestSite() as site, Session(extra_env=env) as session:
            site.wait_report("ready", timeout=40)
            session.find_window(TITLE)
            # The program holds the X11 grabs, and they work.
            self.assertFalse(other_client_can_grab(session, "n"))
            mark = len(site.history)
            press(session, "ctrl+2")
            wait_for(lambda: "/cash" in navigations(site, mark), 10, what="/cash after ctrl+2")
            self.assertEqual(log_entries(session)[0], "запуск")
            self.assertFalse(any(e.startswith("FATAL") for e in log_entries(session)))

    def test_without_a_portal_or_an_x_display_the_fatal_line_says_what_is_missing(self):
        with Session(extra_env=dict(MISSING_COMPOSITOR, DISPLAY=None, GDK_BACKEND=None)) as session:
            self.assertEqual(session.exit_code(timeout=60), 1, session.output())
            entries = log_entries(session)
            self.assertEqual(entries[0], "запуск")
            self.assertEqual(len(entries), 2, entries)
            self.assertTrue(entries[1].startswith(FATAL + "this session offers no system-wide hot keys: "), entries)
            for part in ("org.freedesktop.portal.GlobalShortcuts", "DISPLAY is not set", "XWayland"):
                self.assertIn(part, entries[1])


if __name__ == "__main__":
    unittest.main()
