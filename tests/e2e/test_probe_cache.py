"""The start page's probe asks the network: a development site that answered with a response
the engine may keep for an hour, and is down now, leads to the offline view, not to the kept
copy of the site."""

import http.server
import socketserver
import threading
import unittest

from harness import SITE_PORT, BackgroundServer, Session, wait_for
from test_offline_page import BADGE_BACKGROUND, DroppingProxy, colour_count, nothing_on_development_port

TITLE = "Бривельта"

# Cacheable. Once its own pings fail (the site is down), the page sends the window back to the
# start page, which probes again.
SITE_PAGE = """<!doctype html><meta charset="utf-8"><title>cached site</title>
<body style="background:#204060">
<script>
  const ping = () => fetch('/ping', {cache: 'no-store'}).then(
    () => setTimeout(ping, 100), () => { location.href = 'shell://localhost/'; });
  ping();
</script></body>
"""


class CacheableSite(BackgroundServer):
    def __init__(self):
        self.pinged = threading.Event()
        self.root_requests = 0
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                if self.path.startswith("/ping"):
                    site.pinged.set()
                    body, cache = b"pong", "no-store"
                else:
                    site.root_requests += 1
                    body, cache = SITE_PAGE.encode(), "public, max-age=3600"
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Cache-Control", cache)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server(("127.0.0.1", SITE_PORT), Handler)


class ProbeCache(unittest.TestCase):
    def test_a_site_that_was_up_and_is_down_leads_to_the_offline_view(self):
        self.assertTrue(nothing_on_development_port())
        with DroppingProxy() as proxy, Session(extra_env={"https_proxy": proxy.address}) as session:
            window = session.find_window(TITLE, timeout=30)
            with CacheableSite() as site:
                # The start page found the site and the window shows it.
                self.assertTrue(site.pinged.wait(40), "the site's page never ran")
                self.assertGreaterEqual(site.root_requests, 1)
                session.screenshot("site-up.png")
            # Down now: its page goes back to the start page, whose probe must fail.
            self.assertTrue(nothing_on_development_port())

            def offline_shown():
                return colour_count(session.screenshot("site-down.png"), BADGE_BACKGROUND) > 500

            wait_for(offline_shown, 40, interval=0.5, what="the offline view after the site went down")
            self.assertTrue(session.viewable(window))
            self.assertTrue(session.running())


if __name__ == "__main__":
    unittest.main()
