"""Commands from the development site, and what stays refused."""

import json
import unittest

from harness import Session, TestSite, wait_for
from support.desktop import tray_host

TITLE = "Бривельта"
NOT_ALLOWED = "Command {} not allowed by ACL"

# A message straight to the handler, with no key or a wrong one: it must never be answered.
UNKEYED = """
  const channel = window.webkit.messageHandlers.brivelta;
  const outcome = (p) => Promise.race([
    p.then((v) => 'answered: ' + v, (e) => 'rejected: ' + e),
    new Promise((r) => setTimeout(() => r('no answer'), 1500))]);
  return [
    await outcome(channel.postMessage(JSON.stringify({cmd: 'plugin:app|version', args: {}}))),
    await outcome(channel.postMessage(JSON.stringify({key: '0'.repeat(64), cmd: 'plugin:app|version', args: {}}))),
    await outcome(channel.postMessage('not json')),
  ];
"""

# Replies whose value text looks like the reply's own envelope, and the shapes of a call
# (no arguments, empty ones, options only, the same call again) that are written apart.
ENVELOPE_LOOKALIKES = """
  const invoke = __SHELL__.core.invoke;
  const settled = (p) => p.then((v) => ['resolved', v], (e) => ['rejected', String(e)]);
  return [
    await settled(invoke('plugin:path|join', {paths: [%s, 'z}']})),
    await settled(invoke('plugin:app|version')),
    await settled(invoke('plugin:app|version')),
    await settled(invoke('plugin:app|version', {})),
    await settled(invoke('plugin:app|version', undefined, {})),
    await settled(__SHELL_IPC__.invoke('plugin:app|version')),
    await settled(invoke('plugin:app|versionx')),
  ];
"""
LOOKALIKE = 'x"},"ok":false,"error":"y}'


class DevelopmentSite(unittest.TestCase):
    def test_commands_from_the_development_address(self):
        with TestSite() as site, Session() as session:
            ready = site.wait_report("ready", timeout=40)
            self.assertTrue(ready["href"].startswith("http://localhost:5173/"), ready)
            self.assertEqual((ready["shell"], ready["invoke"]), ("object", "function"))

            admitted = {
                "plugin:app|version": "0.1.0",
                "plugin:app|name": TITLE,
                "plugin:window|title": TITLE,
                "plugin:path|join": None,
            }
            for cmd, expected in admitted.items():
                with self.subTest(cmd=cmd):
                    args = {"paths": ["a", "..", "b"]} if cmd == "plugin:path|join" else {}
                    outcome = site.invoke(cmd, args)
                    self.assertTrue(outcome["ok"], outcome)
                    self.assertEqual(outcome["value"], expected if expected is not None else "b")

            refused = ["load_snapshot", "plugin:global-shortcut|register",
                       "plugin:window|close", "plugin:app", "plugin:app|version|x"]
            for cmd in refused:
                with self.subTest(cmd=cmd):
                    outcome = site.invoke(cmd, {"json": "{}"})
                    self.assertFalse(outcome["ok"], outcome)
                    self.assertEqual(outcome["error"], NOT_ALLOWED.format(cmd))

            session.screenshot("dev-site.png")

            # Admitted, but no service has the family.
            outcome = site.invoke("plugin:image|new")
            self.assertEqual((outcome["ok"], outcome["error"]), (False, "plugin image not found"))

            # The page's own listeners receive what it emits.
            echo = site.run_script("""
              let resolve;
              const got = new Promise((r) => { resolve = r; });
              const unlisten = await __SHELL__.event.listen('ping', (m) => resolve(m.payload));
              await __SHELL__.event.emit('ping', {n: 7});
              const payload = await got;
              await unlisten();
              return payload;
            """)
            self.assertEqual(echo, {"kind": "result", "id": echo["id"], "href": echo["href"],
                                    "ok": True, "value": {"n": 7}})

            lookalikes = site.run_script(ENVELOPE_LOOKALIKES % json.dumps(LOOKALIKE))
            self.assertTrue(lookalikes["ok"], lookalikes)
            self.assertEqual(lookalikes["value"], [["resolved", LOOKALIKE + "/z}"]] + [["resolved", "0.1.0"]] * 5 + [
                ["rejected", NOT_ALLOWED.format("plugin:app|versionx")]])

            unkeyed = site.run_script(UNKEYED)
            self.assertTrue(unkeyed["ok"], unkeyed)
            self.assertEqual(unkeyed["value"], ["no answer"] * 3)

            # The key is nowhere the page can read it.
            leak = site.run_script("""
              return Object.getOwnPropertyNames(window.__SHELL_IPC__).concat(
                Object.keys(window.__SHELL__), [Object.isFrozen(window.__SHELL__.core)]);
            """)
            self.assertEqual(leak["value"][0], "invoke")
            self.assertNotIn("key", leak["value"])
            self.assertTrue(leak["value"][-1])

            # A family's functions are the commands' names in camel case, and each reaches its command.
            families = site.run_script("""
              const shell = window.__SHELL__;
              const names = [shell.app, shell.window, shell.webview].flatMap((f) => Object.keys(f));
              return [names.filter((n) => n.includes('_')),
                      ['shellVersion', 'supportsMultipleWindows', 'isAlwaysOnTop', 'internalToggleMaximize',
                       'scaleFactor', 'getAllWebviews', 'webviewSize'].filter((n) => !names.includes(n)),
                      await shell.app.version()];
            """)
            self.assertEqual(families["value"], [[], [], "0.1.0"], families)

            # The same site under a numeric loopback address is another origin: all refused.
            site.run_script("setTimeout(() => { location.href = 'http://127.0.0.1:5173/'; }, 10); return 1;")
            numeric = site.wait_report("ready", timeout=20,
                                       where=lambda r: r["href"].startswith("http://127.0.0.1:5173/"))
            self.assertEqual(numeric["shell"], "object")
            for cmd in ["plugin:app|version", "plugin:window|title", "load_snapshot"]:
                with self.subTest(origin="127.0.0.1", cmd=cmd):
                    outcome = site.invoke(cmd, origin="http://127.0.0.1:5173/")
                    self.assertEqual(outcome["href"][:22], "http://127.0.0.1:5173/")
                    self.assertFalse(outcome["ok"], outcome)
                    self.assertEqual(outcome["error"], NOT_ALLOWED.format(cmd))

    def test_close_request_keeps_the_page_state(self):
        with TestSite() as site, Session() as session, tray_host(session):
            site.wait_report("ready", timeout=40)
            window = session.find_window(TITLE)
            wait_for(lambda: session.viewable(window), 10, what="the window to be shown")
            site.run_script("window.__marker = 'kept'; return 1;")
            session.request_close(window)
            wait_for(lambda: not session.viewable(window), 10, what="the window to be hidden")
            self.assertTrue(session.running())
            outcome = site.run_script("return window.__marker;")
            self.assertEqual(outcome["value"], "kept")
            # The page can bring its window back.
            self.assertTrue(site.invoke("plugin:window|show")["ok"])
            wait_for(lambda: session.viewable(window), 10, what="the window to be shown again")
            visible = site.invoke("plugin:window|is_visible")
            self.assertEqual(visible["value"], True)


if __name__ == "__main__":
    unittest.main()
