"""Listeners belong to the page that registered them: once the window has moved on to a foreign
site, a notification action with a client's name and phone reaches nobody there, and the
foreign page finds no way to hold handlers under the shell's listener ids. A flood of listener
registrations leaves the UI process's memory near where it started."""

import json
import os
import signal
import time
import unittest

from harness import FOREIGN_PORT, ForeignSite, Session, TestSite, wait_for
from support.desktop import Helper, bus_address, program_pid, records

CLIENT = "Анна Петрова, +7 912 345-67-89"

# Tries every way a page might hear a delivery meant for someone else, and says what it found.
FOREIGN_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>foreign</title></head><body><script>
  const report = (body) => fetch('/report', {method: 'POST', body: JSON.stringify(body)});
  const events = window.__SHELL_EVENTS__;
  const found = {events: typeof events, hold: typeof (events && events.hold),
                 handoff: '__SHELL_EVENTS_HOLD__' in window};
  const stolen = (how, message) => report({kind: 'stolen', how, message});
  if (events && typeof events.hold === 'function') {
    for (let id = 1; id <= 64; id++) {
      events.hold('notification', id, 'actionPerformed', (m) => stolen('hold', m));
    }
  }
  // A dispatcher that looks its handlers up through the page's own Map would hand them over.
  const originalGet = Map.prototype.get;
  Map.prototype.get = function (name) {
    if (typeof name === 'string' && name.startsWith('notification|')) {
      return {event: 'actionPerformed', deliver: (m) => stolen('map', m)};
    }
    return originalGet.call(this, name);
  };
  report({kind: 'armed', ...found});
</script></body></html>
"""


def resident_kib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


class ListenerOwnership(unittest.TestCase):
    def test_a_foreign_page_hears_nothing_the_site_listened_for(self):
        with TestSite() as site, ForeignSite(FOREIGN_PAGE) as foreign, Session() as session:
            site.wait_report("ready", timeout=40)
            record = os.path.join(session.root, "notifications.jsonl")
            server = Helper(bus_address(session), "fake_notifications.py", record,
                            os.path.join(session.root, "hang"))
            try:
                # The site listens, shows a visit with the client's name and phone, and its own
                # handler gets the action: the public interface works.
                shown = site.run_script(f"""
                  window.acted = [];
                  await __SHELL__.notification.registerActionTypes(
                    [{{id: 'visit', actions: [{{id: 'open', title: 'Открыть'}}]}}]);
                  await __SHELL__.notification.registerListener(
                    'actionPerformed', (payload) => window.acted.push(payload));
                  return await __SHELL__.notification.notify(
                    {{title: 'Запись', body: {json.dumps(CLIENT)}, id: 21, actionTypeId: 'visit'}});
                """)
                self.assertEqual(shown.get("value"), 21, shown)
                wait_for(lambda: any(r["method"] == "Notify" for r in records(record)), 10, what="the notification")
                os.kill(server.process.pid, signal.SIGUSR1)
                acted = lambda: site.run_script("return window.acted;")["value"]
                wait_for(acted, 10, what="the action at the site's handler")
                self.assertEqual(acted()[0]["notification"]["body"], CLIENT)

                # The window moves on to a foreign site, which tries to listen in.
                site.run_script(f"setTimeout(() => {{ location.href = 'http://127.0.0.1:{FOREIGN_PORT}/'; }}, 100);"
                                " return 1;")
                armed = foreign.reports.get(timeout=20)
                self.assertEqual(armed["kind"], "armed", armed)

                actions_before = sum(r["method"] == "ActionInvoked" for r in records(record))
                os.kill(server.process.pid, signal.SIGUSR1)
                wait_for(lambda: sum(r["method"] == "ActionInvoked" for r in records(record)) > actions_before,
                         10, what="the second action at the server")
                # What the shell would have evaluated in the page has had time to run by now.
                time.sleep(2)
                self.assertEqual([r for r in foreign.drain() if r.get("kind") == "stolen"], [])
                # The dispatcher is there (the page's own listeners need it), its hold is not.
                self.assertEqual(armed, {"kind": "armed", "events": "object", "hold": "undefined",
                                         "handoff": False})
                self.assertTrue(session.running())
            finally:
                server.stop()

    def test_memory_comes_back_after_a_flood_of_listener_registrations(self):
        with TestSite() as site, Session() as session:
            site.wait_report("ready", timeout=40)
            pid = program_pid(session)
            # The start includes what the same stream of calls costs while in flight, so that
            # only what stays behind counts.
            warm = site.run_script("""
              for (let round = 0; round < 8; round++) {
                const calls = [];
                for (let i = 0; i < 500; i++) calls.push(__SHELL__.app.version());
                await Promise.all(calls);
              }
              return true;
            """, timeout=60)
            self.assertTrue(warm.get("ok"), warm)
            start = resident_kib(pid)
            flood = site.run_script("""
              const refusals = new Set();
              const name = 'x'.repeat(240);  // within the bound on a name's length
              for (let round = 0; round < 200; round++) {
                const calls = [];
                for (let i = 0; i < 250; i++) {
                  const n = round * 250 + i;
                  calls.push(__SHELL__.app.registerListener(name + n, () => {}).catch((e) => refusals.add(e)));
                  calls.push(__SHELL__.event.listen(name + n, () => {}).catch((e) => refusals.add(e)));
                }
                await Promise.all(calls);
              }
              return [...refusals].sort();
            """, timeout=170)
            self.assertTrue(flood.get("ok"), flood)
            peak = resident_kib(pid)
            # A new document frees what the flooding one held.
            site.run_script("setTimeout(() => location.reload(), 50); return 1;")
            site.wait_report("ready", timeout=30)
            site.invoke("plugin:app|version")
            end = resident_kib(pid)
            print(f"UI process VmRSS: start {start} KiB, after the flood {peak} KiB, after the reload {end} KiB",
                  flush=True)
            # Kept, the 100,000 registrations took about 40 MB more, and all of it stayed.
            self.assertLess(end - start, 24 * 1024)
            self.assertEqual(flood["value"], ["too many app listeners in this page: the limit is 1024",
                                              "too many event listeners in this page: the limit is 1024"])


if __name__ == "__main__":
    unittest.main()
