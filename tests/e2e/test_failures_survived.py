"""Failures the program survives: a web process that keeps crashing, and a data folder that
cannot be written."""

import contextlib
import os
import signal
import tempfile
import unittest

from harness import Session, TestSite, pixel, wait_for
from support.desktop import program_pid

TITLE = "Бривельта"
CREATED = "окно и трей созданы"
START_PAGE_BACKGROUND = "#F3F1F7"
START_PAGE_AFTER_CRASHES = "веб-процесс страницы завершился аварийно 3 раза за минуту: показана стартовая страница"
GIVEN_UP = "веб-процесс завершился аварийно и на стартовой странице: страница больше не загружается"
IN_MEMORY = "): профиль хранится в памяти до конца работы"


def web_processes(parent):
    """The live web-content processes that the program started."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
            if int(fields[1]) != parent or fields[0] == b"Z":
                continue
            if os.path.basename(os.readlink(f"/proc/{entry}/exe")) == "WebKitWebProcess":
                found.append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    return found


def crash(parent, processes):
    """Kills the web processes; returns those the program starts in their place."""
    for pid in processes:
        os.kill(pid, signal.SIGKILL)
    killed = set(processes)
    return wait_for(lambda: [pid for pid in web_processes(parent) if pid not in killed], 30,
                    what="a new web process")


def log_messages(session):
    return [line.split("]  ", 1)[1] for line in session.log().splitlines() if "]  " in line]


class FailuresSurvived(unittest.TestCase):
    def test_a_crashing_page_reloads_twice_then_the_start_page_then_nothing(self):
        with contextlib.ExitStack() as stack:
            site = stack.enter_context(TestSite())
            session = stack.enter_context(Session())
            window = session.find_window(TITLE, timeout=40)
            site.wait_report("ready", timeout=60)
            parent = program_pid(session)
            processes = wait_for(lambda: web_processes(parent), 30, what="the web process")

            for _ in range(2):
                processes = crash(parent, processes)
                site.wait_report("ready", timeout=60)  # the site's page came back

            # The third crash within the minute: the start page instead of the site's page
            # (with the site gone it stays there, and a reload would show an error page).
            site.__exit__(None, None, None)
            processes = crash(parent, processes)
            wait_for(lambda: START_PAGE_AFTER_CRASHES in session.log(), 30, what="the start page line")
            geometry = session.geometry(window)

            def start_page_painted():
                shot = session.screenshot("start-page-after-crashes.png")
                return pixel(shot, geometry["x"] + 8, geometry["y"] + 8) == START_PAGE_BACKGROUND

            wait_for(start_page_painted, 30, interval=0.5, what="the start page's background")

            # The start page crashes too: nothing more is loaded, and the program runs on.
            for pid in processes:
                os.kill(pid, signal.SIGKILL)
            wait_for(lambda: GIVEN_UP in session.log(), 30, what="the line that gives up")
            self.assertTrue(session.running())
            self.assertEqual(log_messages(session), ["запуск", CREATED, START_PAGE_AFTER_CRASHES, GIVEN_UP])

    def test_a_data_folder_that_cannot_be_written_gives_a_profile_in_memory(self):
        # A regular file where a folder of the data path should be: root cannot write there
        # either.
        with tempfile.NamedTemporaryFile(prefix="brivelta-e2e-not-a-folder-") as blocker:
            data_home = os.path.join(blocker.name, "share")
            with Session(extra_env={"XDG_DATA_HOME": data_home}) as session:
                window = session.find_window(TITLE, timeout=40)
                wait_for(lambda: CREATED in session.log(), 30, what="the tray line")
                wait_for(lambda: session.viewable(window), 10, what="the window shown")
                self.assertTrue(session.running())
                messages = log_messages(session)
                self.assertEqual(len(messages), 3, messages)
                self.assertEqual((messages[0], messages[2]), ("запуск", CREATED))
                profile = os.path.join(data_home, "ru.brivelta.desktop", "webview")
                self.assertTrue(messages[1].startswith("папка профиля веб-представления недоступна для записи ("
                                                       + profile + ": "), messages[1])
                self.assertTrue(messages[1].endswith(IN_MEMORY), messages[1])

                geometry = session.geometry(window)

                def start_page_painted():
                    shot = session.screenshot("start-page-in-memory.png")
                    return pixel(shot, geometry["x"] + 8, geometry["y"] + 8) == START_PAGE_BACKGROUND

                wait_for(start_page_painted, 30, interval=0.5, what="the start page's background")


if __name__ == "__main__":
    unittest.main()
