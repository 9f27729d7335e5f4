"""A phone link in the offline view: one click hands the number to the desktop's program for
phone links and the window keeps showing the offline view. The test's "program" is a script
registered for x-scheme-handler/tel in the session's own XDG folders; it records what it got."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import Session, TestSite, wait_for
from test_offline_page import BADGE_BACKGROUND, SNAPSHOT, DroppingProxy, colour_count, nothing_on_development_port

TITLE = "Бривельта"
PHONE = "+7 900 123-45-67"
ACCENT = "#7C3AED"  # links and the retry button
RECORD = {
    "savedAt": "2026-12-14T18:30:00Z",
    "salon": "Салон «Ирис»",
    "day": "2026-12-15",
    "items": [{"time": "10:00", "client": "Анна Петрова", "service": "Стрижка", "phone": PHONE}],
}
DIALER = """#!/bin/sh
printf '%s\\n' "$@" >> "$HOME/handed-over.txt"
"""


def accent_pixels(png):
    """(x, y) of every pixel in the accent colour."""
    out = subprocess.run(["convert", png, "-fill", "black", "+opaque", ACCENT, "-transparent", "black",
                          "sparse-color:-"], check=True, capture_output=True, text=True, timeout=30).stdout
    pixels = []
    for entry in out.split():
        x, y, _ = entry.split(",", 2)
        pixels.append((int(x), int(y)))
    return pixels


def phone_link_centre(png):
    """The middle of the accent-coloured text just above the retry button (whose background
    is the accent colour too: it is the lowest block of rows with many such pixels); the logo
    further up has the colour as well."""
    pixels = accent_pixels(png)
    per_row = {}
    for x, y in pixels:
        per_row[y] = per_row.get(y, 0) + 1
    button_top = min((y for y, count in per_row.items() if count > 60), default=None)
    if button_top is None:
        return None
    above = [(x, y) for x, y in pixels if y < button_top - 8]
    if not above:
        return None
    lowest = max(y for _, y in above)
    link = [(x, y) for x, y in above if y > lowest - 24]
    xs, ys = [x for x, _ in link], [y for _, y in link]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


class PhoneLinks(unittest.TestCase):
    def setUp(self):
        self.tools = tempfile.mkdtemp(prefix="brivelta-dialer-")
        self.dialer = os.path.join(self.tools, "dialer")
        with open(self.dialer, "w") as out:
            out.write(DIALER)
        os.chmod(self.dialer, 0o755)

    def tearDown(self):
        shutil.rmtree(self.tools, ignore_errors=True)

    def test_a_clicked_phone_goes_to_the_desktop_and_the_offline_view_stays(self):
        self.assertTrue(nothing_on_development_port())
        files = {
            SNAPSHOT: json.dumps(RECORD, ensure_ascii=False),
            "data/applications/test-dialer.desktop":
                "[Desktop Entry]\nType=Application\nName=Test dialer\nExec=%s %%u\n"
                "MimeType=x-scheme-handler/tel;\n" % self.dialer,
            "config/mimeapps.list": "[Default Applications]\nx-scheme-handler/tel=test-dialer.desktop\n",
        }
        with DroppingProxy() as proxy, Session(files=files, extra_env={"https_proxy": proxy.address}) as session:
            window = session.find_window(TITLE, timeout=30)
            wait_for(lambda: session.viewable(window), 10, what="the window to be shown")
            wait_for(lambda: colour_count(session.screenshot("phone-before.png"), BADGE_BACKGROUND) > 500,
                     40, interval=0.5, what="the offline view's badge")
            centre = phone_link_centre(session.screenshot("phone-before.png"))
            self.assertIsNotNone(centre, "no phone link on the screen")

            subprocess.run(["xdotool", "mousemove", str(centre[0]), str(centre[1]), "click", "1"], check=True,
                           env=dict(os.environ, DISPLAY=session.xvfb.name), timeout=30)
            handed = os.path.join(session.root, "home", "handed-over.txt")
            wait_for(lambda: os.path.exists(handed), 20, what="the phone link to reach the desktop's handler")
            with open(handed, encoding="utf-8") as got:
                # The handler gets the link's address; spaces may arrive escaped.
                self.assertEqual(got.read().strip().replace("%20", " "), "tel:" + PHONE)

            # The window still shows the offline view: badge, phone and retry button painted.
            shot = session.screenshot("phone-after.png")
            self.assertGreater(colour_count(shot, BADGE_BACKGROUND), 500)
            self.assertIsNotNone(phone_link_centre(shot))
            self.assertTrue(session.running())
            self.assertNotIn("не открыта", session.log())

    def test_a_page_sent_to_another_scheme_stays_where_it_is(self):
        # A script's navigation to a phone link is no click: nothing is handed over either.
        files = {
            "data/applications/test-dialer.desktop":
                "[Desktop Entry]\nType=Application\nName=Test dialer\nExec=%s %%u\n"
                "MimeType=x-scheme-handler/tel;x-scheme-handler/mailto;\n" % self.dialer,
            "config/mimeapps.list": "[Default Applications]\nx-scheme-handler/tel=test-dialer.desktop\n"
                                    "x-scheme-handler/mailto=test-dialer.desktop\n",
        }
        with TestSite() as site, Session(files=files) as session:
            ready = site.wait_report("ready", timeout=40)
            for address in ["tel:+79001234567", "mailto:anna@example.org", "x-unknown:thing",
                            "data:text/html,<p>elsewhere", "file:///etc/hostname", "shell://elsewhere/"]:
                with self.subTest(address=address):
                    sent = site.run_script("location.href = %r; await new Promise((r) => setTimeout(r, 500));"
                                           "return location.href;" % address)
                    self.assertEqual(sent["value"], ready["href"], sent)
            # The same document still answers: the hot keys' page is alive.
            self.assertEqual(site.run_script("return document.title;")["value"], "test site")
            self.assertFalse(os.path.exists(os.path.join(session.root, "home", "handed-over.txt")))
            session.screenshot("scheme-ignored.png")
            self.assertTrue(session.running())


if __name__ == "__main__":
    unittest.main()
