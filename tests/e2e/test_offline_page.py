"""The start page with no administration site reachable: the offline view of the saved day.

Nothing listens on the development address, and the production address goes through a proxy
of the test's own that records the request and drops it, so that probe fails at once whatever
network the machine has. The page's text and markup are read back the way a user would take
them: select all and copy, then the clipboard's plain text and HTML.
"""

import html.parser
import json
import re
import socket
import socketserver
import subprocess
import unittest

from harness import SITE_PORT, BackgroundServer, Session, wait_for

TITLE = "Бривельта"
SNAPSHOT = "data/ru.brivelta.desktop/offline-snapshot.json"
BADGE_BACKGROUND = "#FEF3C7"
EMPTY_NOTE = ("Интернета нет, а сохранённого расписания ещё нет: откройте календарь "
              "хотя бы раз при работающей сети — и он станет доступен офлайн.")

RECORD = {
    "savedAt": "2026-12-14T18:30:00Z",
    "salon": "Салон «Ирис»",
    "day": "2026-12-15",
    "items": [
        {"time": "10:00", "client": "Анна Петрова", "service": "Стрижка", "master": "Ольга",
         "status": "подтверждена", "phone": "+7 900 123-45-67"},
        # Earlier than the row above: rows keep the record's order. Markup characters in values.
        {"time": "09:30", "client": "Мария <b>Сидорова</b> & Co", "service": 'Окрашивание "Омбре"',
         "status": "ожидает"},
        # An empty master and a null status are absent; an unknown key is ignored.
        {"time": "12:15", "client": "Елена", "service": "Маникюр", "master": "", "status": None,
         "phone": "+7 (901) 000-11-22", "comment": "постоянная клиентка"},
    ],
}
# (time, client, second line, link address, link text), in the record's order.
EXPECTED_ROWS = [
    ("10:00", "Анна Петрова", "Стрижка · Ольга · подтверждена", "tel:+7 900 123-45-67", "+7 900 123-45-67"),
    ("09:30", "Мария <b>Сидорова</b> & Co", 'Окрашивание "Омбре" · ожидает', None, None),
    ("12:15", "Елена", "Маникюр", "tel:+7 (901) 000-11-22", "+7 (901) 000-11-22"),
]


class DroppingProxy(BackgroundServer):
    """An HTTPS proxy that answers nothing: it notes the CONNECT target and closes."""

    def __init__(self):
        self.targets = []
        proxy = self

        class Handler(socketserver.StreamRequestHandler):
            def handle(self):
                line = self.rfile.readline(1024).decode("latin-1").split()
                if len(line) >= 2 and line[0] == "CONNECT":
                    proxy.targets.append(line[1])

        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.address = "http://127.0.0.1:%d" % self.server.server_address[1]


class PageMarkup(html.parser.HTMLParser):
    """The parts of the copied offline view that the checks need."""

    def __init__(self, markup):
        super().__init__()
        self.texts = {"off-note": "", "off-title": "", "empty": ""}
        self.rows = []
        self.stack = []  # (tag, attributes, field that text inside goes to)
        self.feed(markup)
        self.close()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        field = self.stack[-1][2] if self.stack else None
        classes = (attrs.get("class") or "").split()
        if attrs.get("id") in ("off-note", "off-title"):
            field = attrs["id"]
        elif "empty" in classes:
            field = "empty"
        elif tag == "div" and "row" in classes:
            self.rows.append({"tags": [], "time": "", "client": "", "second": "",
                              "href": None, "phone": None})
            field = "row"
        elif self.stack and self.stack[-1][2] is not None and self.stack[-1][2].startswith("row"):
            row = self.rows[-1]
            row["tags"].append(tag)
            parent = self.stack[-1][0]
            if tag == "time":
                field = "row:time"
            elif tag == "b":
                field = "row:client"
            elif tag == "span" and parent == "span":
                field = "row:second"
            elif tag == "a":
                row["href"], row["phone"] = attrs.get("href"), ""
                field = "row:phone"
        if tag not in ("img", "meta", "br"):
            self.stack.append((tag, attrs, field))

    def handle_endtag(self, tag):
        if self.stack and self.stack[-1][0] == tag:
            self.stack.pop()

    def handle_data(self, data):
        field = self.stack[-1][2] if self.stack else None
        if field in self.texts:
            self.texts[field] += data
        elif field and field.startswith("row:"):
            self.rows[-1][field[4:]] += data


def colour_count(png, colour):
    out = subprocess.run(["convert", png, "-format", "%c", "histogram:info:-"],
                         check=True, capture_output=True, text=True, timeout=30).stdout
    return sum(int(line.split(":")[0]) for line in out.splitlines() if f" {colour} " in line.upper())


def nothing_on_development_port():
    try:
        socket.create_connection(("127.0.0.1", SITE_PORT), timeout=1).close()
    except OSError:
        return True
    return False


class OfflinePage(unittest.TestCase):
    def open_offline_view(self, files, shot, extra_env=None):
        """Starts the program with the files, waits for the offline view and returns its
        copied text, its parsed markup and the hosts the production probe asked the proxy for."""
        self.assertTrue(nothing_on_development_port(), f"something listens on port {SITE_PORT}")
        with DroppingProxy() as proxy, Session(files=files, extra_env={
                "https_proxy": proxy.address, **(extra_env or {})}) as session:
            window = session.find_window(TITLE, timeout=30)
            wait_for(lambda: session.viewable(window), 10, what="the window to be shown")

            # Only the offline view paints the badge's colour.
            def badge_painted():
                return colour_count(session.screenshot(shot), BADGE_BACKGROUND) > 500

            wait_for(badge_painted, 40, interval=0.5, what="the offline view's badge")

            def copied():
                session.press_keys(window, "ctrl+a")
                session.press_keys(window, "ctrl+c")
                text = session.selection()
                return text if text and "Нет соединения" in text else None

            text = wait_for(copied, 10, interval=0.3, what="the offline view on the clipboard")
            markup = session.selection(target="text/html")
            self.assertTrue(markup, "the copy has no HTML")
            self.assertTrue(session.running())
            return text, PageMarkup(markup), list(proxy.targets)

    def test_saved_schedule_is_shown(self):
        # The moment of saving is shown in the machine's zone; the day is a calendar day and
        # must not move to the day before west of UTC.
        text, page, probed = self.open_offline_view(
            {SNAPSHOT: json.dumps(RECORD, ensure_ascii=False)}, "offline-schedule.png",
            extra_env={"TZ": "America/New_York"})
        self.assertIn("admin.brivelta.ru:443", probed)
        self.assertNotIn("Подключение", text)  # the splash card is hidden
        for visible in ("Нет соединения", "Попробовать снова", "Распечатать"):
            self.assertIn(visible, text)
        self.assertNotIn("постоянная клиентка", text)

        self.assertRegex(page.texts["off-note"],
                         r"^Показано последнее сохранённое расписание от 14 декабря(,| в) 13:30\. "
                         r"Изменения появятся, когда вернётся интернет\.$")
        self.assertRegex(page.texts["off-title"], r"^Салон «Ирис» · 15 декабря 2026( г\.)?$")
        self.assertEqual(page.texts["empty"], "")

        got = [(r["time"], r["client"], r["second"], r["href"], r["phone"]) for r in page.rows]
        self.assertEqual(got, EXPECTED_ROWS)
        for row, expected in zip(page.rows, EXPECTED_ROWS):
            with self.subTest(client=expected[1]):
                # No value turned into markup of its own.
                self.assertEqual(row["tags"], ["time", "span", "b", "span"] + (["a"] if expected[3] else []))
        # The copied text keeps the page's order too.
        positions = [text.index(client) for _, client, *_ in EXPECTED_ROWS]
        self.assertEqual(positions, sorted(positions))

    def test_empty_cases(self):
        cases = {
            "no snapshot file": {},
            "a day with no items": {SNAPSHOT: json.dumps(
                {"savedAt": "2026-12-14T18:30:00Z", "salon": "Салон «Ирис»", "day": "2026-12-15",
                 "items": []}, ensure_ascii=False)},
            "a text that is no JSON": {SNAPSHOT: '{"items": [{"time": "10:00"'},
        }
        for number, (case, files) in enumerate(cases.items()):
            with self.subTest(case=case):
                text, page, probed = self.open_offline_view(files, f"offline-empty-{number}.png")
                self.assertIn("admin.brivelta.ru:443", probed)
                self.assertEqual(page.texts["off-note"], EMPTY_NOTE)
                self.assertEqual(page.texts["off-title"], "Расписание")
                self.assertEqual(page.texts["empty"], "Нет сохранённых записей")
                self.assertEqual(page.rows, [])
                self.assertNotIn("Ирис", text)
                self.assertNotIn("декабря", text)


if __name__ == "__main__":
    unittest.main()
