"""The test build of the program (the real Win32 window, tray and hot keys; a web view that
records what it is asked to evaluate) on a Wine desktop of its own. The cases run in their
order, as a user would go: each starts from where the one before left the window."""

import subprocess
import time
import unittest

from wine_desktop import WineDesktop, build_file, rectangle, wait_for

STARTED = "окно и трей созданы"
OPEN_ITEM, QUIT_ITEM = 0, 1


def navigation(route):
    return f"eval window.tessaroNavigate && window.tessaroNavigate('{route}')"


class StandInDesktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = WineDesktop().__enter__()
        try:
            cls._start()
        except BaseException:
            cls.desktop.__exit__(None, None, None)
            raise

    @classmethod
    def _start(cls):
        desktop = cls.desktop
        # The taskbar's notification area before the program adds its icon.
        cls.empty_tray_colours = desktop.colours_in(desktop.screenshot("before"), desktop.notification_area())
        cls.program = desktop.start(build_file("BRIVELTA_STAND_IN"))
        wait_for(lambda: STARTED in desktop.log_messages(), 60, what="the program's start")
        wait_for(lambda: desktop.main_window().get("visible") == "1", 30, what="the window")

    @classmethod
    def tearDownClass(cls):
        cls.desktop.__exit__(None, None, None)

    # --- helpers
    def window(self):
        return self.desktop.main_window()

    def wait_window(self, key, value, timeout=10):
        return wait_for(lambda: self.window().get(key) == value, timeout, what=f"window {key}={value}")

    def count(self, line):
        return self.desktop.recorded().count(line)

    def hide_by_close_request(self):
        self.desktop.probe("close")
        self.wait_window("visible", "0")

    def tray_icon_point(self):
        x, y, width, height = rectangle(self.desktop.probe("taskbar")["taskbar"])
        return x + width - 10, y + height // 2

    def open_tray_menu(self, button):
        x, y = self.tray_icon_point()
        self.desktop.xdotool("mousemove", str(x), str(y), "click", str(button))

        def open_menu():
            menu = self.desktop.probe("menu").get("menu", "none")
            return menu if menu != "none" else None

        return rectangle(wait_for(open_menu, 10, what="the tray menu"))

    def choose(self, menu, item):
        x, y, width, height = menu
        row = height // 2  # two items of equal height
        self.desktop.xdotool("mousemove", str(x + width // 2), str(y + row * item + row // 2), "click", "1")

    def assert_running(self):
        self.assertIsNone(self.program.poll(), "the program ended")

    # --- the cases
    def test_1_window_opens_with_its_client_size_title_and_icon(self):
        window = self.window()
        self.assertEqual(window["client"], "1280x860")
        self.assertEqual(window["title"], "Бривельта")
        self.assertEqual((window["visible"], window["iconic"], window["foreground"]), ("1", "0", "1"))
        self.assertEqual(self.desktop.recorded()[0], "created main index.html")
        self.assertEqual(self.desktop.log_messages(), ["запуск", STARTED])
        shot = self.desktop.screenshot("started")
        # The tray icon's pixels in the notification area (it was one colour without it) ...
        self.assertGreater(self.desktop.colours_in(shot, self.desktop.notification_area()), self.empty_tray_colours)
        # ... and the window icon at the left of the title bar.
        x, y, _, _ = rectangle(window["outer"])
        self.assertGreater(self.desktop.colours_in(shot, (x + 4, y + 4, 16, 16)), 2)

    def test_2_resize_below_the_minimum_is_clamped(self):
        self.assertEqual(self.desktop.probe("resize", "300", "200")["client"], "980x640")
        # No upper limit: a large size is taken as it is asked.
        x, y, width, height = rectangle(self.desktop.probe("resize", "1500", "950")["outer"])
        self.assertEqual((width, height), (1500, 950))

    def test_3_title_bar_close_button_hides_and_the_program_runs_on(self):
        x, y, width, _ = rectangle(self.window()["outer"])
        self.desktop.xdotool("mousemove", str(x + width - 14), str(y + 12), "click", "1")
        self.wait_window("visible", "0")
        time.sleep(1)
        self.assert_running()
        # A close request to the hidden window is refused again and changes nothing.
        self.desktop.probe("close")
        time.sleep(0.5)
        self.assertEqual(self.window()["visible"], "0")
        self.assert_running()
        self.assertNotIn("eval", " ".join(self.desktop.recorded()))

    def test_4_ctrl_2_shows_focuses_and_navigates_to_cash_once(self):
        self.assertEqual(self.window()["visible"], "0")
        self.desktop.focus_desktop()
        self.desktop.xdotool("key", "ctrl+2")
        self.wait_window("visible", "1")
        self.wait_window("foreground", "1")
        wait_for(lambda: self.count(navigation("/cash")) > 0, 10, what="the /cash navigation")
        time.sleep(0.5)
        self.assertEqual(self.count(navigation("/cash")), 1)

    def test_5_held_ctrl_t_navigates_once_and_again_after_a_release(self):
        self.desktop.focus_desktop()
        self.desktop.xdotool("keydown", "ctrl+t")
        time.sleep(1.5)  # the X server repeats the key meanwhile
        self.desktop.xdotool("keyup", "ctrl+t")
        time.sleep(0.5)
        self.assertEqual(self.count(navigation("/calendar/today")), 1)
        self.desktop.xdotool("key", "ctrl+t")
        wait_for(lambda: self.count(navigation("/calendar/today")) == 2, 10, what="the second navigation")

    def test_6_ctrl_with_keypad_1_is_no_hot_key(self):
        self.hide_by_close_request()
        self.desktop.focus_desktop()
        self.desktop.xdotool("key", "ctrl+KP_1")
        time.sleep(1)
        self.assertEqual(self.window()["visible"], "0")
        self.assertEqual(self.count(navigation("/calendar")), 0)

    def test_7_a_second_copy_ends_with_code_1_and_the_first_runs_on(self):
        before = len(self.desktop.log_messages())
        second = self.desktop.run_wine([build_file("BRIVELTA_PROGRAM")], timeout=60)
        self.assertEqual(second.returncode, 1)
        self.assertEqual(self.desktop.log_messages()[before:], [
            "запуск",
            "FATAL: не удалось запустить приложение: failed to initialize plugin `global-shortcut`: "
            "HotKey already registered: Control+KeyN",
        ])
        self.assert_running()
        # The first copy still holds the keys.
        self.desktop.focus_desktop()
        self.desktop.xdotool("key", "ctrl+1")
        wait_for(lambda: self.count(navigation("/calendar")) == 1, 10, what="the first copy's navigation")
        self.wait_window("visible", "1")

    def test_8_either_button_opens_the_menu_once_and_open_shows_the_window(self):
        self.hide_by_close_request()
        menu = self.open_tray_menu(1)
        self.assertEqual(self.window()["visible"], "0", "a click showed the window by itself")
        self.choose(menu, OPEN_ITEM)
        self.wait_window("visible", "1")
        self.wait_window("foreground", "1")
        self.hide_by_close_request()
        # A right click brings two messages; a second menu would open after the first closed.
        menu = self.open_tray_menu(3)
        self.choose(menu, OPEN_ITEM)
        self.wait_window("visible", "1")
        time.sleep(1)
        self.assertEqual(self.desktop.probe("menu")["menu"], "none")
        self.assert_running()

    def test_9_quit_ends_with_code_0_and_takes_the_icon_away(self):
        self.hide_by_close_request()
        menu = self.open_tray_menu(1)
        self.choose(menu, QUIT_ITEM)
        self.assertEqual(self.program.wait(20), 0)
        self.assertEqual(self.desktop.colours_in(self.desktop.screenshot("after-quit"),
                                                 self.desktop.notification_area()), self.empty_tray_colours)
        self.assertEqual([line for line in self.desktop.log_messages() if line.startswith("PANIC")], [])
        self.assertEqual(self.window().get("window"), "none")


if __name__ == "__main__":
    unittest.main()
