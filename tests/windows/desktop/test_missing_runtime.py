"""The program's own Windows build on a Wine desktop of its own: without the WebView2 runtime it
shows the "Error" dialog with the download link and ends with a panic once that is closed;
with the runtime registered it ends with a panic that says this build has no web view."""

import re
import time
import unittest

from wine_desktop import WineDesktop, build_file, wait_for

RUNTIME_KEY = r"HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
DOWNLOAD_PAGE = "https://developer.microsoft.com/microsoft-edge/webview2/"
PANIC_LOCATION = re.compile(r"PANIC: panicked at .+\.cpp:[0-9]+:[0-9]+:")


class MissingRuntime(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = WineDesktop().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.__exit__(None, None, None)

    def new_log_messages(self, before):
        return self.desktop.log_messages()[before:]

    def test_without_the_runtime_the_error_dialog_comes_first_then_code_101(self):
        desktop = self.desktop
        before = len(desktop.log_messages())
        empty_tray = desktop.colours_in(desktop.screenshot("before"), desktop.notification_area())
        program = desktop.start(build_file("BRIVELTA_PROGRAM"))
        dialog = wait_for(lambda: (answer := desktop.probe("dialog")).get("visible") == "1" and answer, 60,
                          what="the Error dialog")
        self.assertEqual(dialog["title"], "Error")
        texts = " ".join(control.split("|", 1)[1] for control in dialog["control"])
        self.assertIn("Microsoft Edge WebView2 Runtime not found", texts)
        self.assertIn(f'<a href="{DOWNLOAD_PAGE}">', texts)
        # The dialog is modal: the program waits for the user; no window shows and no tray icon.
        shot = desktop.screenshot("error-dialog")
        time.sleep(1)
        self.assertIsNone(program.poll())
        self.assertEqual(desktop.colours_in(shot, desktop.notification_area()), empty_tray)
        self.assertNotEqual(desktop.main_window().get("visible"), "1")
        self.assertEqual(self.new_log_messages(before), ["запуск"])

        desktop.probe("dialog", "close")
        self.assertEqual(program.wait(30), 101)
        log = self.new_log_messages(before)
        self.assertEqual(log[0], "запуск")
        self.assertRegex(log[1], PANIC_LOCATION)
        self.assertEqual(log[2], "Failed to setup app: cannot create the web view of window `main`: "
                                 "the Microsoft Edge WebView2 Runtime is not installed")
        self.assertEqual(len(log), 3)
        self.assertNotIn("окно и трей созданы", log)

    def test_with_the_runtime_registered_the_build_says_it_has_no_web_view(self):
        desktop = self.desktop
        added = desktop.run_wine(["reg", "add", RUNTIME_KEY, "/v", "pv", "/d", "120.0.2210.91", "/f"])
        self.assertEqual(added.returncode, 0, added.stderr)
        try:
            before = len(desktop.log_messages())
            # No dialog to close: the program ends by itself.
            finished = desktop.run_wine([build_file("BRIVELTA_PROGRAM")], timeout=60)
            self.assertEqual(finished.returncode, 101)
            log = self.new_log_messages(before)
            self.assertEqual(len(log), 3, log)
            self.assertRegex(log[1], PANIC_LOCATION)
            self.assertEqual(log[2], "Failed to setup app: cannot create the web view of window `main`: "
                                     "this Windows build has no web view (the WebView2 Runtime 120.0.2210.91 "
                                     "is installed, but the program was built without the WebView2 SDK)")
        finally:
            desktop.run_wine(["reg", "delete", RUNTIME_KEY, "/f"])


if __name__ == "__main__":
    unittest.main()
