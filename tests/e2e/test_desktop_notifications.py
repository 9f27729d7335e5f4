"""Notifications from the development site through a fake notification server, and a server
that stops answering without freezing the window."""

import os
import signal
import unittest

from harness import Session, TestSite, wait_for
from support.desktop import Helper, bus_address, press, records

APP_ID = "ru.brivelta.desktop"


def notified(path):
    return [(r["summary"], r["body"]) for r in records(path) if r["method"] == "Notify"]


class Notifications(unittest.TestCase):
    def test_page_notifications_reach_the_server(self):
        with TestSite() as site, Session() as session:
            site.wait_report("ready", timeout=40)
            record = os.path.join(session.root, "notifications.jsonl")
            hang = os.path.join(session.root, "hang")
            server = Helper(bus_address(session), "fake_notifications.py", record, hang)
            try:
                # The page's own Notification, as a site uses it.
                outcome = site.run_script("""
                  const permission = [Notification.permission, await Notification.requestPermission()];
                  const shown = new Promise((resolve, reject) => {
                    const n = new Notification('Запись', {body: 'Анна, 14:00'});
                    n.onshow = () => resolve('shown');
                    n.onerror = (e) => reject(e.detail);
                  });
                  return permission.concat([await shown]);
                """)
                self.assertEqual(outcome["value"], ["granted", "granted", "shown"], outcome)
                wait_for(lambda: ("Запись", "Анна, 14:00") in notified(record), 10, what="the notification")
                sent = [r for r in records(record) if r["method"] == "Notify"][0]
                self.assertEqual(sent["app"], APP_ID)

                for cmd, expected in [("is_permission_granted", True), ("request_permission", "granted"),
                                      ("list_channels", [])]:
                    with self.subTest(cmd=cmd):
                        answer = site.invoke("plugin:notification|" + cmd)
                        self.assertEqual((answer["ok"], answer.get("value")), (True, expected), answer)

                # Without a title the product name stands in; active ones can be removed.
                shown = site.invoke("plugin:notification|notify", {"options": {"body": "без заголовка"}})
                self.assertTrue(shown["ok"], shown)
                self.assertIn(("Бривельта", "без заголовка"), notified(record))
                active = site.invoke("plugin:notification|get_active")["value"]
                self.assertIn(shown["value"], [n["id"] for n in active])
                removed = site.invoke("plugin:notification|remove_active", {"notifications": [shown["value"]]})
                self.assertTrue(removed["ok"], removed)
                self.assertIn({"method": "CloseNotification", "hung": False, "id": sent_id(record, "без заголовка")},
                              records(record))
                active = site.invoke("plugin:notification|get_active")["value"]
                self.assertNotIn(shown["value"], [n["id"] for n in active])

                # An action clicked at the server reaches the handler the page registered; an
                # event-family listener with the same event name (and, both services counting
                # from 1, the same id) is not called.
                registered = site.run_script("""
                  window.acted = [];
                  await __SHELL__.notification.registerActionTypes(
                    [{id: 'visit', actions: [{id: 'open', title: 'Открыть'}]}]);
                  window.stopActions = await __SHELL__.notification.registerListener(
                    'actionPerformed', (payload) => window.acted.push(payload));
                  await __SHELL__.event.listen('actionPerformed', () => window.acted.push('event family'));
                  return [typeof window.stopActions,
                          await __SHELL__.notification.notify({title: 'Действие', id: 12, actionTypeId: 'visit'})];
                """)
                self.assertEqual(registered["value"], ["function", 12], registered)
                sent = [r for r in records(record) if r["method"] == "Notify"][-1]
                self.assertEqual((sent["summary"], sent["actions"]), ("Действие", ["open", "Открыть"]))
                os.kill(server.process.pid, signal.SIGUSR1)
                acted = lambda: site.run_script("return window.acted;")["value"]
                wait_for(lambda: acted(), 10, what="the action at the page's handler")
                got = acted()
                self.assertEqual([(a["actionId"], a["notification"]["id"], a["notification"]["title"]) for a in got],
                                 [("open", 12, "Действие")], got)

                # The server stops answering: the window still takes hot keys and answers
                # the page; a notification queued behind the stuck one can be cancelled.
                open(hang, "w").close()
                started = site.run_script("""
                  window.stuck = __SHELL__.core.invoke('plugin:notification|notify',
                                                       {options: {title: 'первое'}});
                  window.queued = __SHELL__.core.invoke('plugin:notification|notify',
                                                        {options: {title: 'второе', id: 7}}).then(
                    (v) => 'shown ' + v, (e) => 'refused: ' + e);
                  return true;
                """)
                self.assertTrue(started["ok"], started)
                wait_for(lambda: any(r["hung"] and r["method"] == "Notify" for r in records(record)), 10,
                         what="the stuck call at the server")
                mark = len(site.history)
                press(session, "ctrl+2")
                wait_for(lambda: any(r.get("route") == "/cash" for r in site.history[mark:]), 10,
                         what="a navigation while the server hangs")
                granted = site.invoke("plugin:notification|is_permission_granted", timeout=5)
                self.assertEqual(granted.get("value"), True, granted)
                pending = site.invoke("plugin:notification|get_pending", timeout=5)["value"]
                self.assertEqual([n["title"] for n in pending], ["второе"])
                cancelled = site.invoke("plugin:notification|cancel", {"notifications": [7]}, timeout=5)
                self.assertTrue(cancelled["ok"], cancelled)
                queued = site.run_script("return await window.queued;", timeout=5)
                self.assertEqual(queued["value"], "refused: notification 7 was cancelled before it was shown")
            finally:
                server.stop()


def sent_id(record, body):
    """The id the fake server gave the notification with that body (it counts from 1)."""
    notifies = [r for r in records(record) if r["method"] == "Notify" and not r["replaces"]]
    return [i + 1 for i, r in enumerate(notifies) if r["body"] == body][0]


if __name__ == "__main__":
    unittest.main()
