"""The administration site saves the day's schedule; the start page shows it when offline.

The site at the development address writes the record with "save_snapshot"; the file then
holds that text exactly, and a later start with nothing answering shows the day. Other pages
cannot write it: the site under a numeric loopback address, a frame of another origin inside
the site, and "load_snapshot" stays the start page's alone. A save that fails keeps the
previous snapshot.
"""

import json
import os
import unittest

import test_offline_page as offline
from harness import Session, TestSite

SNAPSHOT = offline.SNAPSHOT
DEVELOPMENT = "http://localhost:5173/"
NUMERIC = "http://127.0.0.1:5173/"
NOT_ALLOWED = "Command {} not allowed by ACL"

RECORD = {
    "savedAt": "2026-12-15T07:45:00Z",
    "day": "2026-12-16",
    "items": [
        {"time": "09:00", "client": "Ирина Волкова", "service": "Стрижка", "master": "Ольга"},
        {"time": "11:30", "client": "<img src=x onerror=alert(1)> Пётр & <b>Ко</b>",
         "service": "Бритьё", "status": "подтверждена"},
        {"time": "14:00", "client": "Светлана", "service": "Маникюр", "phone": "+7 900 555-01-02"},
    ],
}
# Indented and ending in a line feed: the file must hold these bytes, not a re-encoding.
TEXT = json.dumps(RECORD, ensure_ascii=False, indent=2) + "\n"
EXPECTED_ROWS = [
    ("09:00", "Ирина Волкова", "Стрижка · Ольга", None, None),
    ("11:30", "<img src=x onerror=alert(1)> Пётр & <b>Ко</b>", "Бритьё · подтверждена", None, None),
    ("14:00", "Светлана", "Маникюр", "tel:+7 900 555-01-02", "+7 900 555-01-02"),
]

# The identifier folder read-only for the program (root ignores permission bits, not a
# read-only mount), its web profile below it still writable; in a mount namespace of its own.
READ_ONLY_DATA = ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c", """
set -e
folder="$XDG_DATA_HOME/ru.brivelta.desktop"
mkdir -p "$folder/webview"
mount --bind "$folder/webview" "$folder/webview"
mount --rbind "$folder" "$folder"
mount -o remount,bind,ro "$folder"
if touch "$folder/probe" 2>/dev/null; then echo "the data folder is still writable"; exit 97; fi
exec "$@"
""", "read-only-data"]

# From a frame: it has no __SHELL__; a message posted straight to the handler, with a key it
# has to guess, must never be answered.
FRAME_POST = """
  const post = window.webkit.messageHandlers.brivelta.postMessage(JSON.stringify(
    {key: '0'.repeat(64), cmd: 'save_snapshot', args: {json: 'from the frame'}}));
  return [typeof window.__SHELL__, await Promise.race([
    post.then((v) => 'answered: ' + v, (e) => 'rejected: ' + e),
    new Promise((r) => setTimeout(() => r('no answer'), 1500))])];
"""


def snapshot_bytes(session):
    try:
        with open(os.path.join(session.root, SNAPSHOT), "rb") as file:
            return file.read()
    except FileNotFoundError:
        return None


class SiteSnapshot(unittest.TestCase):
    def test_the_site_saves_and_the_start_page_shows_it_offline(self):
        with TestSite() as site, Session() as session:
            ready = site.wait_report("ready", timeout=40)
            self.assertTrue(ready["href"].startswith(DEVELOPMENT), ready)
            outcome = site.invoke("save_snapshot", {"json": TEXT})
            self.assertEqual((outcome["ok"], outcome["value"]), (True, None), outcome)
            saved = snapshot_bytes(session)
            self.assertEqual(saved, TEXT.encode("utf-8"))
            self.assertNotIn("снимок не записан", session.log())

        # A later start with no site answering: the start page shows the saved day.
        text, page, probed = offline.OfflinePage.open_offline_view(
            self, {SNAPSHOT: saved}, "site-snapshot-offline.png", extra_env={"TZ": "Europe/Moscow"})
        self.assertIn("admin.brivelta.ru:443", probed)
        self.assertRegex(page.texts["off-note"],
                         r"^Показано последнее сохранённое расписание от 15 декабря(,| в) 10:45\. "
                         r"Изменения появятся, когда вернётся интернет\.$")
        self.assertRegex(page.texts["off-title"], r"^16 декабря 2026( г\.)?$")
        got = [(r["time"], r["client"], r["second"], r["href"], r["phone"]) for r in page.rows]
        self.assertEqual(got, EXPECTED_ROWS)
        for row, expected in zip(page.rows, EXPECTED_ROWS):
            with self.subTest(client=expected[1]):
                self.assertEqual(row["tags"], ["time", "span", "b", "span"] + (["a"] if expected[3] else []))
        self.assertIn("<img src=x onerror=alert(1)> Пётр & <b>Ко</b>", text)

    def test_other_pages_cannot_write_or_read_it(self):
        with TestSite() as site, Session() as session:
            site.wait_report("ready", timeout=40)
            refused = site.invoke("load_snapshot", origin=DEVELOPMENT)
            self.assertEqual((refused["ok"], refused["error"]), (False, NOT_ALLOWED.format("load_snapshot")))

            # A frame of another origin inside the site.
            site.run_script("""
              const frame = document.createElement('iframe');
              frame.src = 'http://127.0.0.1:5173/frame';
              document.body.append(frame);
              return 1;""", origin=DEVELOPMENT)
            frame = site.wait_report("ready", timeout=20, where=lambda r: r["href"].startswith(NUMERIC))
            self.assertEqual(frame["shell"], "undefined")
            posted = site.run_script(FRAME_POST, origin=NUMERIC)
            self.assertEqual(posted["value"], ["undefined", "no answer"], posted)

            # The site itself under a numeric loopback address is another origin.
            site.run_script("setTimeout(() => { location.href = 'http://127.0.0.1:5173/'; }, 10); return 1;",
                            origin=DEVELOPMENT)
            numeric = site.wait_report("ready", timeout=20, where=lambda r: r["href"].startswith(NUMERIC))
            self.assertEqual(numeric["shell"], "object")
            outcome = site.invoke("save_snapshot", {"json": TEXT}, origin=NUMERIC)
            self.assertEqual(outcome["href"][:len(NUMERIC)], NUMERIC)
            self.assertEqual((outcome["ok"], outcome["error"]), (False, NOT_ALLOWED.format("save_snapshot")))

            self.assertIsNone(snapshot_bytes(session))
            self.assertNotIn("снимок", session.log())

    def test_a_failed_save_keeps_the_previous_snapshot(self):
        previous = json.dumps({"savedAt": "2026-12-14T18:30:00Z", "day": "2026-12-15", "items": []}).encode()
        with TestSite() as site, Session(files={SNAPSHOT: previous}, launcher=READ_ONLY_DATA) as session:
            try:
                site.wait_report("ready", timeout=40)
            except AssertionError:
                self.fail("the program did not reach the site: " + session.output())
            outcome = site.invoke("save_snapshot", {"json": TEXT})
            error = "Read-only file system (os error 30)"
            self.assertEqual((outcome["ok"], outcome["error"]), (False, error), outcome)
            self.assertIn("  снимок не записан: " + error + "\n", session.log())
            self.assertEqual(snapshot_bytes(session), previous)
            self.assertEqual(sorted(os.listdir(os.path.dirname(os.path.join(session.root, SNAPSHOT)))),
                             ["offline-snapshot.json", "webview"])
            self.assertTrue(session.running())


if __name__ == "__main__":
    unittest.main()
