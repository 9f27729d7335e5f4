"""A desktop without a tray host (no StatusNotifierItem watcher, no XEmbed tray): a close request
minimizes the window under the window manager, so it stays reachable; once a tray host is there,
close hides the window into the tray again, and minimizes once more when the host has gone."""

import os
import subprocess
import unittest

from Xlib import X, Xatom

from harness import Session, kill_group, wait_for
from support.desktop import Bus, Helper, bus_address, fallback_tray_icon, wait_tray_item

TITLE = "Бривельта"
CREATED = "окно и трей созданы"
ICONIC, NORMAL = 3, 1


class WindowManager:
    """openbox on the session's display, up once it has announced itself on the root window."""

    def __init__(self, session):
        env = dict(os.environ, DISPLAY=session.xvfb.name)
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        check = session.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        root = session.display.screen().root
        wait_for(lambda: root.get_full_property(check, Xatom.WINDOW), 20, what="openbox")

    def stop(self):
        return kill_group(self.process)


def find_client(session, title, timeout=40.0):
    """The program's window, also inside the frame that the window manager puts around it."""
    utf8 = session.display.intern_atom("UTF8_STRING")
    net_name = session.display.intern_atom("_NET_WM_NAME")

    def search(window, depth):
        try:
            prop = window.get_full_property(net_name, utf8)
            if prop and prop.value.decode() == title:
                return window
            children = window.query_tree().children if depth < 3 else []
        except Exception:  # a window that went away meanwhile
            return None
        for child in children:
            found = search(child, depth + 1)
            if found is not None:
                return found
        return None

    return wait_for(lambda: search(session.display.screen().root, 0), timeout, what=f"a window titled {title!r}")


def wm_state(session, window):
    atom = session.display.intern_atom("WM_STATE")
    prop = window.get_full_property(atom, atom)
    return prop.value[0] if prop else None


class NoTray(unittest.TestCase):
    def test_close_minimizes_without_a_tray_host_and_hides_with_one(self):
        with Session() as session:
            manager = WindowManager(session)
            try:
                window = find_client(session, TITLE)
                wait_for(lambda: CREATED in session.log(), 20, what="the tray line in the log")
                wait_for(lambda: wm_state(session, window) == NORMAL, 10, what="the window managed")
                wait_for(lambda: fallback_tray_icon(session), 20, what="the fallback icon without a host")

                # No tray host: the window goes to the task bar, not out of reach.
                session.request_close(window)
                wait_for(lambda: wm_state(session, window) == ICONIC, 10, what="the window minimized")
                self.assertTrue(session.running())
                session.screenshot("no-tray-minimized.png")

                # A tray host appears: close now hides the window into the tray.
                address = bus_address(session)
                bus = Bus(address)
                watcher = Helper(address, "sni_watcher.py")
                try:
                    item = wait_tray_item(bus)
                    wait_for(lambda: not fallback_tray_icon(session), 20, what="the item taken by the host")
                    session.request_close(window)
                    wait_for(lambda: wm_state(session, window) not in (ICONIC, NORMAL), 10,
                             what="the window hidden")
                    self.assertFalse(session.viewable(window))
                    item.click("Открыть Бривельта")
                    wait_for(lambda: session.viewable(window), 10, what="the window shown again")
                finally:
                    watcher.stop()
                    bus.close()
                wait_for(lambda: fallback_tray_icon(session), 20, what="the fallback icon once the host has gone")

                # The host has gone: close minimizes again.
                session.request_close(window)
                wait_for(lambda: wm_state(session, window) == ICONIC, 10, what="the window minimized again")
                self.assertTrue(session.running())
            finally:
                left = manager.stop()
            self.assertEqual(left, [])


if __name__ == "__main__":
    unittest.main()
