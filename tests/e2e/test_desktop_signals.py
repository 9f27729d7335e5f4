"""Ended by SIGTERM, SIGINT or SIGHUP (a session logging out, a service manager, kill, Ctrl+C), the
program ends as the tray's quit item ends it: the tray item leaves, its icon folder goes, the exit
code is 0, and nothing of the program's is left in the runtime or temporary folder but the log."""

import os
import signal
import unittest

from harness import LOG_NAME, Session, wait_for
from support.desktop import Bus, Helper, bus_address, program_pid, wait_tray_item

CREATED = "окно и трей созданы"


def leftovers(session):
    runtime = os.path.join(session.root, "runtime")
    return sorted(os.listdir(runtime)) + sorted(name for name in os.listdir(session.tmp) if name != LOG_NAME)


class Signals(unittest.TestCase):
    def end_with(self, signal_number, with_tray_host=False):
        with Session() as session:
            wait_for(lambda: CREATED in session.log(), 40, what="the window and the tray")
            runtime = os.path.join(session.root, "runtime")
            self.assertTrue(any(name.startswith("brivelta-tray-") for name in os.listdir(runtime)))
            watcher = None
            if with_tray_host:
                address = bus_address(session)
                bus = Bus(address)
                watcher = Helper(address, "sni_watcher.py")
                wait_tray_item(bus)
                bus.close()
            try:
                os.kill(program_pid(session), signal_number)
                self.assertEqual(session.exit_code(timeout=20), 0, session.output())
            finally:
                lines = watcher.stop() if watcher else []
            if watcher:
                self.assertTrue(any(line.startswith("unregistered ") for line in lines), lines)
            self.assertEqual(leftovers(session), [])
            entries = [line.split("]  ", 1)[1] for line in session.log().splitlines()]
            self.assertEqual(entries, ["запуск", CREATED])

    def test_ten_sigterm_ends_leave_nothing_behind(self):
        for run in range(10):
            with self.subTest(run=run):
                self.end_with(signal.SIGTERM, with_tray_host=(run == 0))

    def test_sigint_and_sighup_end_the_same_way(self):
        for signal_number in (signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signal_number.name):
                self.end_with(signal_number, with_tray_host=True)


if __name__ == "__main__":
    unittest.main()
