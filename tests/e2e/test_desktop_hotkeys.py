"""System-wide hot keys against the development site: navigation, a hidden window, the keypad,
a held key, and a second copy of the program that cannot take the keys."""

import time
import unittest

from harness import Session, TestSite, wait_for
from support.desktop import press, second_copy, tray_host

TITLE = "Бривельта"
FATAL = ("FATAL: не удалось запустить приложение: failed to initialize plugin `global-shortcut`: "
         "HotKey already registered: Control+KeyN")


def navigations(site, since):
    with site.lock:
        return [r["route"] for r in site.history[since:] if r.get("kind") == "navigate"]


class HotKeys(unittest.TestCase):
    def test_hot_keys_navigate_the_page(self):
        with TestSite() as site, Session() as session, tray_host(session):
            site.wait_report("ready", timeout=40)
            window = session.find_window(TITLE)

            def expect(keys, route, hold=None):
                mark = len(site.history)
                press(session, keys, hold=hold)
                wait_for(lambda: route in navigations(site, mark), 10, what=f"{route} after {keys}")
                return mark

            expect("ctrl+2", "/cash")

            # Hidden in the tray: the hot key shows the window again before navigating.
            session.request_close(window)
            wait_for(lambda: not session.viewable(window), 10, what="the window hidden")
            expect("ctrl+n", "/calendar/new")
            self.assertTrue(session.viewable(window))

            # The keypad's 1 is not the main row's; it leaves NumLock on, and the main-row key
            # still works with it (every lock combination is grabbed).
            mark = len(site.history)
            press(session, "ctrl+KP_1")
            time.sleep(1.5)
            self.assertEqual(navigations(site, mark), [])
            expect("ctrl+1", "/calendar")

            # A held key is one press, however long the server repeats it.
            mark = expect("ctrl+t", "/calendar/today", hold=1.5)
            time.sleep(1.0)
            self.assertEqual(navigations(site, mark), ["/calendar/today"])

            # A second copy cannot take the keys: it logs why and ends with 1.
            code, output = second_copy(session)
            self.assertEqual(code, 1, output)
            entries = [line.split("]  ", 1)[1] for line in session.log().splitlines()]
            self.assertEqual(entries[-2:], ["запуск", FATAL])
            self.assertTrue(session.running())
            expect("ctrl+1", "/calendar")


if __name__ == "__main__":
    unittest.main()
