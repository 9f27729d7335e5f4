"""The window at start-up, the start page from the local origin, close-to-tray."""

import os
import unittest

from harness import Session, pixel, wait_for
from support.desktop import tray_host

TITLE = "Бривельта"
START_PAGE_BACKGROUND = "#F3F1F7"


class StartUp(unittest.TestCase):
    def test_window_start_page_and_close_to_tray(self):
        with Session() as session:
            window = session.find_window(TITLE, timeout=30)
            wait_for(lambda: session.viewable(window), 10, what="the window to be shown")
            self.assertEqual(len(session.windows_titled(TITLE)), 1)
            self.assertIn("запуск", session.log())
            # The class the desktop entry's StartupWMClass names, so the task bar groups them.
            self.assertEqual(window.get_wm_class(), ("ru.brivelta.desktop", "ru.brivelta.desktop"))

            geometry = session.geometry(window)
            self.assertEqual((geometry["width"], geometry["height"]), (1280, 860))
            self.assertEqual(session.min_size_hint(window), (980, 640))

            # The start page paints its own background; the placeholder or an error page would not.
            def painted():
                shot = session.screenshot("start-page.png")
                return pixel(shot, geometry["x"] + 8, geometry["y"] + 8) == START_PAGE_BACKGROUND

            wait_for(painted, 20, interval=0.5, what="the start page's background")

            # With a tray to come back from, a close request hides the window; the process and
            # the window live on.
            with tray_host(session):
                session.request_close(window)
                wait_for(lambda: not session.viewable(window), 10, what="the window to be hidden")
                self.assertTrue(session.running())
                self.assertEqual(len(session.windows_titled(TITLE)), 1)
                session.screenshot("after-close.png")


if __name__ == "__main__":
    unittest.main()
