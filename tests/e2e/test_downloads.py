"""Downloads: only the administration site's own files are saved, each under a fresh name in
the user's download folder; a foreign frame's and a refused page's downloads write nothing."""

import http.server
import os
import socketserver
import unittest

from harness import BackgroundServer, Session, TestSite, wait_for

DOWNLOADS = "home/Downloads"
FILES = {
    # The XDG download folder, as xdg-user-dirs writes it.
    "config/user-dirs.dirs": 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n',
    DOWNLOADS + "/report.csv": "old",
}
SITE = "http://localhost:5173/"
FOREIGN = "http://127.0.0.1:5173/"  # the site under another origin: refused everything

# Offers a blob the page made as a download, the way a site exports a table.
BLOB_DOWNLOAD = """
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([%r], {type: 'text/csv'}));
  link.download = %r;
  document.body.appendChild(link);
  link.click();
  return 1;
"""


class AttachmentServer(BackgroundServer):
    """Another origin that answers every path with a file to save, under a name that tries to
    leave the download folder."""

    def __init__(self):
        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                body = b"invoice body"
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Disposition", 'attachment; filename="../../invoice.pdf"')
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/file" % self.server.server_address[1]


def names_under(root):
    found = set()
    for _, _, files in os.walk(root):
        found.update(files)
    return found


def read(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as saved:
        return saved.read()


class Downloads(unittest.TestCase):
    def test_the_sites_downloads_are_saved_beside_files_of_the_same_name(self):
        with TestSite() as site, AttachmentServer() as files, Session(files=FILES) as session:
            downloads = os.path.join(session.root, DOWNLOADS)
            site.wait_report("ready", timeout=40)

            # The site's own blob: saved beside the file of the same name, which stays.
            self.assertTrue(site.run_script(BLOB_DOWNLOAD % ("new", "report.csv"))["ok"])
            wait_for(lambda: "загрузка сохранена: " in session.log(), 20, what="the saved download")
            self.assertEqual(sorted(os.listdir(downloads)), ["report (1).csv", "report.csv"])
            self.assertEqual(read(downloads, "report.csv"), "old")
            self.assertEqual(read(downloads, "report (1).csv"), "new")
            self.assertIn("загрузка сохранена: " + os.path.join(downloads, "report (1).csv"), session.log())

            # The window sent to a file elsewhere (as a site's redirect to its file store does):
            # saved under its plain name inside the download folder. (The engine stops the
            # page's requests when the navigation turns into a download, so this comes last.)
            site.run_script("setTimeout(() => { location.href = %r; }, 10); return 1;" % files.url)
            wait_for(lambda: session.log().count("загрузка сохранена: ") == 2, 20, what="the second download")
            self.assertEqual(read(downloads, "invoice.pdf"), "invoice body")
            self.assertEqual(sorted(os.listdir(downloads)), ["invoice.pdf", "report (1).csv", "report.csv"])
            self.assertNotIn("загрузка отменена", session.log())
            self.assertTrue(session.running())

    def test_foreign_frames_and_refused_pages_write_nothing(self):
        with TestSite() as site, AttachmentServer() as files, Session(files=FILES) as session:
            downloads = os.path.join(session.root, DOWNLOADS)
            site.wait_report("ready", timeout=40)

            def refusals():
                return session.log().count("загрузка отменена: ")

            # Frames of another origin inside the site's page: neither a frame's own file nor
            # its blob is saved.
            site.run_script("""
              for (const src of [%r, %r]) {
                const frame = document.createElement('iframe');
                frame.src = src;
                document.body.appendChild(frame);
              }
              return 1;""" % (files.url, FOREIGN))
            # From here on both documents run jobs: each job names the one it is meant for.
            site.wait_report("ready", timeout=20, where=lambda r: r["href"].startswith(FOREIGN))
            wait_for(lambda: refusals() == 1, 20, what="the frame's file to be refused")
            self.assertTrue(site.run_script(BLOB_DOWNLOAD % ("frame", "frame.csv"), origin=FOREIGN)["ok"])
            wait_for(lambda: refusals() == 2, 20, what="the frame's blob to be refused")

            # A page the site is not: nothing at all.
            site.run_script("setTimeout(() => { location.href = %r; }, 10); return 1;" % FOREIGN, origin=SITE)
            site.wait_report("ready", timeout=20, where=lambda r: r["href"].startswith(FOREIGN))
            self.assertTrue(site.run_script(BLOB_DOWNLOAD % ("refused", "refused.csv"), origin=FOREIGN)["ok"])
            wait_for(lambda: refusals() == 3, 20, what="the refused page's blob to be refused")
            site.run_script("setTimeout(() => { location.href = %r; }, 10); return 1;" % files.url, origin=FOREIGN)
            wait_for(lambda: refusals() == 4, 20, what="the refused page's file to be refused")

            log = session.log()
            files_origin = "http://127.0.0.1:%d" % files.server.server_address[1]
            self.assertIn("загрузка отменена: файл с %s не от страницы http://localhost:5173" % files_origin, log)
            self.assertIn("загрузка отменена: файл с blob:http://127.0.0.1:5173 не от страницы "
                          "http://localhost:5173", log)
            self.assertIn("загрузка отменена: страница http://127.0.0.1:5173 не сайт администрирования "
                          "(файл с blob:http://127.0.0.1:5173)", log)
            self.assertIn("загрузка отменена: страница http://127.0.0.1:5173 не сайт администрирования "
                          "(файл с %s)" % files_origin, log)
            self.assertNotIn("загрузка сохранена", log)
            self.assertEqual(sorted(os.listdir(downloads)), ["report.csv"])
            self.assertEqual(read(downloads, "report.csv"), "old")
            written = names_under(session.root)
            for refused in ("frame.csv", "refused.csv", "invoice.pdf"):
                self.assertNotIn(refused, written)
            self.assertTrue(session.running())


if __name__ == "__main__":
    unittest.main()
