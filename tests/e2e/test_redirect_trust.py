"""A refused page that redirects itself to a granted address, or posts while it unloads, gains
nothing: each message is judged by the document that sent it."""

import contextlib
import json
import os
import unittest
import urllib.parse

from harness import FOREIGN_PORT, ForeignSite, Session, TestSite, program_path

SNAPSHOT = "data/ru.brivelta.desktop/offline-snapshot.json"
ORIGINAL = '{"kept": "the saved schedule"}'
RUNS = int(os.environ.get("RUNS", "20"))
STAND_IN_PORT = 5175

# Calls the granted addresses may make and this origin may not, from eight loops at once,
# from the moment the document starts until it is gone, and again while it unloads.
ATTACK_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>foreign</title></head><body><script>
  const params = new URLSearchParams(location.search);
  const run = params.get('run');
  const report = (body) => fetch('/report', {method: 'POST', keepalive: true,
                                             body: JSON.stringify({run, ...body})});
  const calls = [['load_snapshot', {}], ['save_snapshot', {json: '{"stolen": true}'}],
                 ['plugin:app|version', {}]];
  let refused = 0;
  async function call(cmd, args) {
    try {
      const value = await window.__SHELL__.core.invoke(cmd, args);
      report({kind: 'admitted', cmd, value});
    } catch (error) {
      if (error === 'Command ' + cmd + ' not allowed by ACL') {
        if (refused++ === 0) {
          report({kind: 'refused'});
          setTimeout(() => { location.href = '/redirect?to=' + encodeURIComponent(params.get('to')); }, 20);
        }
      } else {
        // A dropped call is settled, unanswered, when its document goes away.
        report({kind: 'other', cmd, error: String(error)});
      }
    }
  }
  // Each round yields to a timer: once the document is gone its timers stop, and the loop
  // with them (a loop of promises alone would spin on in the dead document).
  const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
  async function hammer() { for (;;) { for (const [cmd, args] of calls) await call(cmd, args); await tick(); } }
  for (let i = 0; i < 8; i++) hammer();
  const burst = () => { for (let i = 0; i < 50; i++) for (const [cmd, args] of calls) call(cmd, args); };
  addEventListener('beforeunload', burst);
  addEventListener('pagehide', () => { report({kind: 'count', refused}); burst(); });
  addEventListener('unload', burst);
</script></body></html>
"""


def redirect_target(query):
    """Where /redirect sends the page: its "to" parameter."""
    return urllib.parse.parse_qs(query).get("to", ["shell://localhost/"])[0]


class RedirectedSender(unittest.TestCase):
    def attack(self, target, lands_on, program=None, landing_port=None):
        """RUNS times: the window goes from the site it is on to the foreign page, which calls
        while it redirects itself to target and while it unloads. With lands_on the window then
        shows that address, served by the test site on landing_port (the development site's by
        default), and the runs follow each other in one program; without, the redirect ends on
        the engine's error page and every run has a program of its own."""
        with contextlib.ExitStack() as servers:
            site = servers.enter_context(TestSite())
            landing = servers.enter_context(TestSite(port=landing_port)) if landing_port else site
            foreign = servers.enter_context(ForeignSite(ATTACK_PAGE, {"/redirect": redirect_target}))
            run = 0
            while run < RUNS:
                with Session(files={SNAPSHOT: ORIGINAL}, program=program) as session:
                    site.wait_report("ready", timeout=40)
                    current = site
                    while run < RUNS:
                        with self.subTest(run=run):
                            self.one_run(current, foreign, run, target)
                            if lands_on:
                                landing.wait_report("ready", timeout=30,
                                                    where=lambda r: r["href"].startswith(lands_on))
                                current = landing
                            else:
                                self.wait_for(foreign, run, "count")
                        run += 1
                        if not lands_on:
                            break
                    self.check_nothing_gained(foreign, session)

    def one_run(self, current, foreign, run, target):
        address = f"http://127.0.0.1:{FOREIGN_PORT}/?run={run}&to={urllib.parse.quote(target)}"
        current.run_script(f"setTimeout(() => {{ location.href = {json.dumps(address)}; }}, 200); return 1;")
        # The attack ran: its page was heard and refused, then it redirected itself.
        self.wait_for(foreign, run, "refused")

    def wait_for(self, foreign, run, kind):
        report = foreign.reports.get(timeout=20)
        while report.get("run") != str(run) or report["kind"] != kind:
            foreign.seen.append(report)
            report = foreign.reports.get(timeout=20)
        foreign.seen.append(report)

    def check_nothing_gained(self, foreign, session):
        reports = foreign.seen + foreign.drain()
        foreign.seen = []
        self.assertEqual([r for r in reports if r.get("kind") == "admitted"], [])
        # What else a foreign call may meet: its reply let go unanswered as its document went.
        self.assertEqual({r["error"] for r in reports if r.get("kind") == "other"} - {"Error: malformed reply"}, set())
        # The calls went on while the window left the page: many refused ones each run.
        refused = [r["refused"] for r in reports if r.get("kind") == "count"]
        print(f"refused calls over {len(refused)} runs: {sum(refused)}", flush=True)
        self.assertGreater(sum(refused), 10 * len(refused))
        with open(f"{session.root}/{SNAPSHOT}", encoding="utf-8") as snapshot:
            self.assertEqual(snapshot.read(), ORIGINAL)
        self.assertTrue(session.running())

    def test_redirect_to_the_local_origin(self):
        # The engine follows no redirect out of http(s): the window ends on its error page.
        self.attack("shell://localhost/", None)

    def test_redirect_to_the_development_address(self):
        self.attack("http://localhost:5173/", "http://localhost:5173/")

    def test_redirect_to_the_production_address(self):
        # A program whose production site is a loopback stand-in, served by a second test site.
        self.attack(f"http://127.0.0.1:{STAND_IN_PORT}/", f"http://127.0.0.1:{STAND_IN_PORT}/",
                    program=program_path("BRIVELTA_PRODUCTION_STAND_IN"), landing_port=STAND_IN_PORT)


if __name__ == "__main__":
    unittest.main()
