"""A cross-origin frame that floods the command bridge's channel with messages that carry no
key: the shell holds the replies of only a bounded number of them, so a flood cannot make the UI
process keep them all."""

import unittest

from harness import FOREIGN_PORT, ForeignSite, Session, TestSite

MESSAGES = 20_000

HELD = 1024  # replies of dropped messages the shell holds per document

# Posts unkeyed messages and counts the replies that come back: a dropped message's reply is
# held unanswered, up to the bound; beyond it the reply is let go, which settles the promise.
FLOOD_FRAME = """<!doctype html>
<html><head><meta charset="utf-8"><title>flood</title></head><body><script>
  const report = (body) => fetch('/report', {method: 'POST', body: JSON.stringify(body)});
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.brivelta;
  (async () => {
    if (!handler) { report({kind: 'flooded', reached: false}); return; }
    let settled = 0;
    const count = () => { settled++; };
    for (let i = 0; i < %d; i++) {
      handler.postMessage('{"cmd":"load_snapshot","args":{"n":' + i + '}}').then(count, count);
    }
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    for (let waited = 0; settled < %d && waited < 20000; waited += 50) await sleep(50);
    await sleep(500);  // and no more than that
    report({kind: 'flooded', reached: true, settled});
  })();
</script></body></html>
""" % (MESSAGES, MESSAGES - HELD)


class MessageFlood(unittest.TestCase):
    def test_only_a_bounded_number_of_dropped_messages_is_held(self):
        with TestSite() as site, ForeignSite(FLOOD_FRAME) as flood, Session() as session:
            site.wait_report("ready", timeout=40)
            frame = site.run_script(f"""
              const frame = document.createElement('iframe');
              frame.src = 'http://127.0.0.1:{FOREIGN_PORT}/';
              document.body.appendChild(frame);
              return true;
            """)
            self.assertTrue(frame.get("ok"), frame)
            report = flood.reports.get(timeout=60)
            self.assertTrue(report["reached"], "the frame reached the bridge's channel")
            # Every reply beyond the bound came back at once (unanswered); the held ones did not.
            self.assertEqual(report["settled"], MESSAGES - HELD)
            # The site itself is still heard.
            answer = site.invoke("plugin:app|version")
            self.assertTrue(answer.get("ok"), answer)
            self.assertTrue(session.running())


if __name__ == "__main__":
    unittest.main()
