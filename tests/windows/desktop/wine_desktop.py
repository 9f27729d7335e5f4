"""A Wine desktop of a test's own: an Xvfb with a free display, a fresh Wine prefix in
virtual-desktop mode (a taskbar with a notification area and title bars drawn by Wine, so no
window manager is needed), and helpers to run the program and the Win32 probe in it.

Everything is made in a temporary folder and removed, with the prefix's Wine server and the
Xvfb, when the context ends, so runs of other tests never meet this one.
"""

import atexit
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DESKTOP_SIZE = (1600, 1000)
LOG_NAME = "brivelta-desktop.log"
RECORD_NAME = "brivelta-webview-record.txt"


def build_file(variable):
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        raise RuntimeError(f"{variable} must name a built file (set by CTest)")
    return path


def wait_for(predicate, timeout, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


def parse_answer(text):
    """The probe's "key=value" lines as a dict; "control" lines gather into a list."""
    answer = {"control": []}
    for line in text.splitlines():
        key, _, value = line.partition("=")
        if key == "control":
            answer["control"].append(value)
        elif key:
            answer[key] = value
    return answer


def rectangle(text):
    x, y, width, height = (int(part) for part in text.split(","))
    return x, y, width, height


class WineDesktop:
    def __init__(self):
        self.wine = build_file("BRIVELTA_WINE")
        self.wineserver = os.path.join(os.path.dirname(self.wine), "wineserver")
        self.probe_program = build_file("BRIVELTA_PROBE")
        self.artifacts = os.environ.get("BRIVELTA_ARTIFACTS")
        self.folder = None
        self.xvfb = None
        self.env = None
        self.started = []

    # --- life cycle
    def __enter__(self):
        # A test stopped from outside (CTest's time limit) still removes its prefix, its Wine
        # server and its Xvfb.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
        atexit.register(self.__exit__, None, None, None)
        self.folder = tempfile.mkdtemp(prefix="brivelta-wine-desktop.")
        try:
            self._start_xvfb()
            self._make_prefix()
            self._open_desktop()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.folder is None:
            return False  # already cleaned up
        for process in self.started:
            if process.poll() is None:
                process.kill()
                process.wait(10)
        if self.env is not None:
            # -k only asks; -w waits for the server so that the prefix is free to remove.
            for option in ("-k", "-w"):
                try:
                    subprocess.run([self.wineserver, option], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=60, check=False)
                except subprocess.TimeoutExpired:
                    break
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.send_signal(signal.SIGTERM)
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder = None
        self.env = None
        self.xvfb = None
        return False

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        width, height = DESKTOP_SIZE
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not report a display")
        self.display = ":" + number

    def _make_prefix(self):
        prefix = os.path.join(self.folder, "prefix")
        os.makedirs(os.path.join(self.folder, "home"))
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(self.folder, "home"),
            "DISPLAY": self.display,
            "WINEPREFIX": prefix,
            "WINEDEBUG": "-all",
            # No web-engine or .NET installers while the prefix is made.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "LANG": "C.UTF-8",
        }
        width, height = DESKTOP_SIZE
        self.run_wine(["reg", "add", r"HKCU\Software\Wine\Explorer", "/v", "Desktop", "/d", "shell", "/f"],
                      timeout=120)
        self.run_wine(["reg", "add", r"HKCU\Software\Wine\Explorer\Desktops", "/v", "shell",
                       "/d", f"{width}x{height}", "/f"], timeout=60)

    def _open_desktop(self):
        # Wine closes a virtual desktop a second after the last program with a window on it
        # ends; the probe's hidden window keeps this one while the tests start and end programs.
        width, height = DESKTOP_SIZE
        self.start("explorer", f"/desktop=shell,{width}x{height}")
        self.start(self.probe_program, "hold")
        wait_for(lambda: self.probe("taskbar").get("taskbar", "none") != "none", 60, what="the Wine desktop")

    # --- running programs
    def run_wine(self, arguments, timeout=60):
        """Runs a program to its end. Its output goes through files, not pipes: Wine's own
        processes that the run starts (the desktop, its services) inherit the output handles and
        outlive the run, so a pipe would never reach its end."""
        with tempfile.TemporaryFile(dir=self.folder) as out, tempfile.TemporaryFile(dir=self.folder) as err:
            process = subprocess.Popen([self.wine] + arguments, env=self.env, stdout=out, stderr=err)
            try:
                code = process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(10)
                raise
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(process.args, code, out.read(), err.read())

    def start(self, program, *arguments):
        process = subprocess.Popen([self.wine, program] + list(arguments), env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.started.append(process)
        return process

    def probe(self, *arguments):
        done = self.run_wine([self.probe_program] + list(arguments))
        return parse_answer(done.stdout.decode("utf-8", "replace"))

    def main_window(self):
        return self.probe("window")

    def xdotool(self, *arguments):
        subprocess.run(["xdotool"] + list(arguments), env=self.env, check=True, timeout=30)

    def focus_desktop(self):
        """Gives the X focus to the Wine desktop: Wine sees keys only while one of its windows has it."""
        found = subprocess.run(["xdotool", "search", "--name", "Wine desktop$"], env=self.env,
                               capture_output=True, text=True, timeout=30, check=False)
        window = found.stdout.split()[0]
        self.xdotool("windowfocus", "--sync", window)

    # --- what the program leaves in the prefix
    def _temp_file(self, name):
        # The Windows user's temporary folder, where Wine 8 puts it in the prefix (newer Wine
        # versions use the Windows place under AppData).
        users = os.path.join(self.env["WINEPREFIX"], "drive_c", "users")
        for user in os.listdir(users) if os.path.isdir(users) else []:
            if user == "Public":
                continue
            for temp in (("Temp",), ("AppData", "Local", "Temp")):
                path = os.path.join(users, user, *temp, name)
                if os.path.exists(path):
                    return path
        return None

    def _lines(self, name):
        path = self._temp_file(name)
        if path is None:
            return []
        with open(path, encoding="utf-8") as file:
            return file.read().splitlines()

    def log_messages(self):
        """The log's entries without their "[unix N]  " stamps (a panic's second line as it stands)."""
        messages = []
        for line in self._lines(LOG_NAME):
            if line.startswith("[unix ") and "]  " in line:
                messages.append(line.split("]  ", 1)[1])
            else:
                messages.append(line)
        return messages

    def recorded(self):
        """What the recording web view of the test build was asked to do."""
        return self._lines(RECORD_NAME)

    # --- the screen
    def screenshot(self, name):
        target = os.path.join(self.artifacts or self.folder, name + ".png")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run(["import", "-window", "root", target], env=self.env, check=True, timeout=60)
        return target

    def notification_area(self):
        """The right end of the taskbar, where the only tray icon sits, as (x, y, width, height)."""
        x, y, width, height = rectangle(self.probe("taskbar")["taskbar"])
        return x + width - 40, y, 40, height

    def colours_in(self, shot, area):
        x, y, width, height = area
        done = subprocess.run(["convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-format", "%k",
                               "info:"], capture_output=True, text=True, timeout=60, check=True)
        return int(done.stdout.strip())
