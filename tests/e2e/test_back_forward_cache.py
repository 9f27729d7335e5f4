"""A document the engine shows again from its back/forward cache keeps what it had: its state,
its calls are answered and the listeners it registered before it was left still hear their
events. A refused page shown again that way is judged by its own address, never by the address
of the document it came back over."""

import json
import unittest

from harness import FOREIGN_PORT, ForeignSite, Session, TestSite

SNAPSHOT = "data/ru.brivelta.desktop/offline-snapshot.json"
ORIGINAL = '{"kept": "the saved schedule"}'
FOREIGN = f"http://127.0.0.1:{FOREIGN_PORT}/"

# Says it is there, and goes back to where it came from.
GOES_BACK = """<!doctype html><html><head><meta charset="utf-8"></head><body><script>
  fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'armed'})});
  setTimeout(() => history.back(), 300);
</script></body></html>"""

# Moves on to the site; shown again from the cache, it tries what only the site may do.
TRIES_AGAIN = """<!doctype html><html><head><meta charset="utf-8"></head><body><script>
  const report = (body) => fetch('/report', {method: 'POST', body: JSON.stringify(body)});
  async function attempt(cmd, args) {
    try { return {cmd, admitted: await window.__SHELL__.core.invoke(cmd, args)}; }
    catch (error) { return {cmd, refused: String(error)}; }
  }
  addEventListener('pageshow', async (event) => {
    if (!event.persisted) return;
    const outcomes = [];
    for (const [cmd, args] of [['plugin:app|version', {}], ['load_snapshot', {}],
                               ['save_snapshot', {json: '{"stolen": true}'}]]) {
      outcomes.push(await attempt(cmd, args));
    }
    report({kind: 'restored', state: window.state || null, outcomes});
  });
  window.state = 'foreign';
  report({kind: 'armed'});
  setTimeout(() => { location.href = 'http://localhost:5173/'; }, 300);
</script></body></html>"""


class BackForwardCache(unittest.TestCase):
    def test_the_site_shown_again_keeps_its_calls_and_listeners(self):
        with TestSite() as site, ForeignSite(GOES_BACK) as foreign, Session() as session:
            site.wait_report("ready", timeout=40)
            armed = site.run_script(f"""
              window.state = 'kept'; window.heard = [];
              addEventListener('pageshow', (event) => fetch('/report', {{method: 'POST',
                body: JSON.stringify({{kind: 'shown', persisted: event.persisted}})}}));
              await __SHELL__.event.listen('visit', (message) => window.heard.push(message.payload));
              await __SHELL__.event.emit('visit', 'before');
              setTimeout(() => {{ location.href = {json.dumps(FOREIGN)}; }}, 100);
              return 1;""")
            self.assertTrue(armed["ok"], armed)
            self.assertEqual(foreign.reports.get(timeout=20)["kind"], "armed")
            # Back on the site: the very document it left, from the cache, not a new load.
            self.assertEqual(site.wait_report("shown", timeout=20)["persisted"], True)
            found = site.run_script("""
              const version = await __SHELL__.core.invoke('plugin:app|version');
              await __SHELL__.event.emit('visit', 'after');
              await new Promise((resolve) => setTimeout(resolve, 300));
              return {state: window.state, version, heard: window.heard};""", timeout=20)
            self.assertTrue(found["ok"], found)
            self.assertEqual(found["value"]["state"], "kept")
            self.assertRegex(found["value"]["version"], r"^\d+\.\d+\.\d+")
            # Heard once each: the listener survived its stay in the cache, and only once.
            self.assertEqual(found["value"]["heard"], ["before", "after"])
            self.assertTrue(session.running())

    def test_a_refused_page_shown_again_stays_refused(self):
        with TestSite() as site, ForeignSite(TRIES_AGAIN) as foreign, \
                Session(files={SNAPSHOT: ORIGINAL}) as session:
            site.wait_report("ready", timeout=40)
            site.run_script(f"setTimeout(() => {{ location.href = {json.dumps(FOREIGN)}; }}, 100); return 1;")
            self.assertEqual(foreign.reports.get(timeout=20)["kind"], "armed")
            # The foreign page moved on to the site, a new document there; it goes back.
            site.wait_report("ready", timeout=20)
            site.run_script("setTimeout(() => history.back(), 100); return 1;")
            restored = foreign.reports.get(timeout=20)
            self.assertEqual(restored["kind"], "restored", restored)
            self.assertEqual(restored["state"], "foreign")
            self.assertEqual(restored["outcomes"], [
                {"cmd": cmd, "refused": f"Command {cmd} not allowed by ACL"}
                for cmd in ("plugin:app|version", "load_snapshot", "save_snapshot")])
            with open(f"{session.root}/{SNAPSHOT}", encoding="utf-8") as snapshot:
                self.assertEqual(snapshot.read(), ORIGINAL)
            self.assertTrue(session.running())


if __name__ == "__main__":
    unittest.main()
