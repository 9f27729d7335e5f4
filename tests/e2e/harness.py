"""End-to-end harness: the program under its own Xvfb and private session bus.

A test uses `Session` (a context manager) to start the program from the build tree with a
throw-away home, temporary, data and cache folder; it can then find the window, read its size
hints, take screenshots, send a close request and read the log. `TestSite` serves the
development address http://localhost:5173 with a page that runs commands on demand and reports
back. Teardown kills every process group that was started and checks that none is left.
"""

import http.server
import json
import os
import queue
import shutil
import signal
import socket
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.parse

from Xlib import X, XK, Xatom, display as xdisplay, protocol
from Xlib.ext import xtest
from Xlib.support import unix_connect

_file_socket_connect = unix_connect.get_socket


def _abstract_socket_connect(dname, protocol, host, dno):
    """python-xlib prefers the socket file /tmp/.X11-unix/XN, which every network namespace on
    the machine shares: another test's server of the same number would answer. The abstract
    socket belongs to this namespace, and so to the test's own Xvfb."""
    if host or protocol not in (None, "unix"):
        return _file_socket_connect(dname, protocol, host, dno)
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect("\0/tmp/.X11-unix/X%d" % dno)
    connection.set_inheritable(False)
    return connection


unix_connect.get_socket = _abstract_socket_connect

LOG_NAME = "brivelta-desktop.log"
SITE_PORT = 5173

DBUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir={tmp}</listen>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def program_path(variable="BRIVELTA_PROGRAM"):
    """The built program, or with BRIVELTA_PRODUCTION_STAND_IN the one whose production site is
    http://127.0.0.1:5175."""
    path = os.environ.get(variable)
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError(f"{variable} must name a built program (set by CTest)")
    return path


def wait_for(predicate, timeout, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


def _group_members(pgid):
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
            if int(fields[2]) == pgid and fields[0] != b"Z":
                members.append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    return members


def kill_group(process, grace=3.0):
    """Ends the process group the process leads; returns the pids still alive (should be none)."""
    pgid = process.pid
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pgid, sig)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            process.poll()
            if not _group_members(pgid):
                break
            time.sleep(0.05)
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        pass
    return _group_members(pgid)


class Xvfb:
    def __init__(self, width=1600, height=1000):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            # Only the abstract socket, which belongs to this network namespace: a socket file in
            # /tmp/.X11-unix is shared by every namespace on the machine, and clients that prefer
            # it (python-xlib) would reach another test's server of the same number.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-nolisten", "unix", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as reader:
            while not number.endswith(b"\n"):
                chunk = reader.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            kill_group(self.process)
            raise RuntimeError("Xvfb did not report a display")
        self.name = ":" + number.decode().strip()

    def stop(self):
        return kill_group(self.process)


class Session:
    """The program running under a display and a session bus of its own."""

    def __init__(self, artifacts=None, extra_env=None, files=None, launcher=None, program=None):
        """files: {path relative to the session folder ("data/...", "home/..."): text or bytes},
        written before the program starts. extra_env: variables to set, or to remove with None.
        launcher: a command (a list, "{root}" standing for the session folder) that runs first
        on the session bus and ends by running the program, whose path it gets last.
        program: another program to run than BRIVELTA_PROGRAM."""
        self.artifacts = artifacts or os.environ.get("BRIVELTA_ARTIFACTS") or tempfile.gettempdir()
        self.extra_env = extra_env or {}
        self.files = files or {}
        self.launcher = launcher or []
        self.program = program or program_path()
        self.root = None
        self.xvfb = None
        self.process = None
        self.display = None
        self.leftovers = []

    # Folders the program sees.
    @property
    def tmp(self):
        return os.path.join(self.root, "tmp")

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="brivelta-e2e-")
        folders = {name: os.path.join(self.root, name)
                   for name in ("home", "tmp", "data", "cache", "config", "runtime", "services", "bus")}
        for folder in folders.values():
            os.makedirs(folder, mode=0o700)
        config = os.path.join(self.root, "session.conf")
        with open(config, "w") as out:
            out.write(DBUS_CONFIG.format(tmp=folders["bus"], services=folders["services"]))
        for relative, content in self.files.items():
            path = os.path.join(self.root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(content.encode("utf-8") if isinstance(content, str) else content)
        try:
            self.xvfb = Xvfb()
            env = {
                "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                "DISPLAY": self.xvfb.name,
                "HOME": folders["home"],
                "TMPDIR": folders["tmp"],
                "XDG_DATA_HOME": folders["data"],
                "XDG_CACHE_HOME": folders["cache"],
                "XDG_CONFIG_HOME": folders["config"],
                "XDG_RUNTIME_DIR": folders["runtime"],
                "GDK_BACKEND": "x11",
                "NO_AT_BRIDGE": "1",
                "LANG": "C.UTF-8",
            }
            env.update(self.extra_env)
            env = {name: value for name, value in env.items() if value is not None}
            launcher = [part.replace("{root}", self.root) for part in self.launcher]
            self.stdout = open(os.path.join(self.root, "program.out"), "wb")
            self.process = subprocess.Popen(
                ["dbus-run-session", "--config-file", config, "--", *launcher, self.program],
                env=env, stdout=self.stdout, stderr=subprocess.STDOUT, start_new_session=True)
            self.display = xdisplay.Display(self.xvfb.name)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.display is not None:
            try:
                self.display.close()
            except Exception:  # the server went away first; the processes are ended below
                pass
            self.display = None
        if self.process is not None:
            self.leftovers += kill_group(self.process)
        if self.xvfb is not None:
            self.leftovers += self.xvfb.stop()
        if getattr(self, "stdout", None):
            self.stdout.close()
        if self.root and exc[0] is None:
            shutil.rmtree(self.root, ignore_errors=True)
        elif self.root:
            print(f"kept the session folder {self.root} for inspection")
        if self.leftovers and exc[0] is None:
            raise AssertionError(f"processes left behind: {self.leftovers}")
        return False

    # The program.
    def exit_code(self, timeout):
        """The program's exit code (dbus-run-session passes it on)."""
        return self.process.wait(timeout=timeout)

    def running(self):
        return self.process.poll() is None

    def log(self):
        try:
            with open(os.path.join(self.tmp, LOG_NAME), encoding="utf-8") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def output(self):
        self.stdout.flush()
        with open(os.path.join(self.root, "program.out"), encoding="utf-8", errors="replace") as out:
            return out.read()

    # Windows.
    def top_windows(self):
        root = self.display.screen().root
        return root.query_tree().children

    def find_window(self, title, timeout=20.0):
        utf8 = self.display.intern_atom("UTF8_STRING")
        net_name = self.display.intern_atom("_NET_WM_NAME")

        def lookup():
            for window in self.top_windows():
                try:
                    prop = window.get_full_property(net_name, utf8)
                    name = prop.value.decode() if prop else window.get_wm_name()
                    if name == title:
                        return window
                except Exception:  # a window that went away meanwhile
                    continue
            return None

        return wait_for(lookup, timeout, what=f"a window titled {title!r}")

    def windows_titled(self, title):
        utf8 = self.display.intern_atom("UTF8_STRING")
        net_name = self.display.intern_atom("_NET_WM_NAME")
        found = []
        for window in self.top_windows():
            try:
                prop = window.get_full_property(net_name, utf8)
            except Exception:  # a window that went away meanwhile (the toolkit's short-lived ones)
                continue
            if prop and prop.value.decode() == title:
                found.append(window)
        return found

    def viewable(self, window):
        return window.get_attributes().map_state == X.IsViewable

    def geometry(self, window):
        g = window.get_geometry()
        root_pos = window.translate_coords(self.display.screen().root, 0, 0)
        return {"x": -root_pos.x, "y": -root_pos.y, "width": g.width, "height": g.height}

    def min_size_hint(self, window):
        hints = window.get_wm_normal_hints()
        if hints is None or not (hints.flags & 16):  # PMinSize
            return None
        return (hints.min_width, hints.min_height)

    def request_close(self, window):
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.display.sync()

    def press_keys(self, window, combo):
        """Gives the window the input focus and types a key combination such as "ctrl+a"
        through the XTEST extension, as a real keyboard would (no synthetic-event flag)."""
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()
        codes = []
        for name in combo.split("+"):
            keysym = XK.string_to_keysym({"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}.get(name, name))
            code = self.display.keysym_to_keycode(keysym)
            if not code:
                raise AssertionError(f"no key code for {name!r}")
            codes.append(code)
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()

    def selection(self, selection="CLIPBOARD", target="UTF8_STRING", timeout=5.0):
        """The content of an X selection in the given target as text, or None when nobody owns
        it or the owner refuses the target."""
        conn = xdisplay.Display(self.xvfb.name)
        try:
            requestor = conn.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            prop = conn.intern_atom("BRIVELTA_E2E_SELECTION")
            requestor.convert_selection(conn.intern_atom(selection), conn.intern_atom(target), prop,
                                        X.CurrentTime)
            conn.flush()
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                if not conn.pending_events():
                    time.sleep(0.02)
                    continue
                event = conn.next_event()
                if event.type != X.SelectionNotify:
                    continue
                if event.property == X.NONE:
                    return None
                value = requestor.get_full_property(prop, X.AnyPropertyType, sizehint=1 << 24)
                if value is None:
                    return None
                if value.property_type == conn.intern_atom("INCR"):
                    raise AssertionError("the selection is too large for a single transfer")
                data = value.value
                return data.decode("utf-8") if isinstance(data, bytes) else str(data)
            raise AssertionError(f"no answer for the selection {selection} within {timeout}s")
        finally:
            conn.close()

    def screenshot(self, name):
        os.makedirs(self.artifacts, exist_ok=True)
        path = os.path.join(self.artifacts, name)
        subprocess.run(["import", "-display", self.xvfb.name, "-window", "root", path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        return path


def pixel(png, x, y):
    """The colour at (x, y) of an image as "#RRGGBB"."""
    out = subprocess.run(["convert", png, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                         check=True, capture_output=True, text=True, timeout=30).stdout
    for token in out.split():
        if token.startswith("#") and len(token) >= 7:
            return token[:7].upper()
    raise AssertionError(f"no colour in {out!r}")


SITE_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>test site</title></head>
<body style="background:#204060">
<script>
  // Records navigations, runs the jobs the test queues and posts every outcome back.
  const report = (body) => fetch('/report', {method: 'POST', body: JSON.stringify(body)});
  window.tessaroNavigate = (route) => report({kind: 'navigate', route, href: location.href});
  async function runJob(job) {
    try {
      let value;
      if (job.kind === 'invoke') value = await window.__SHELL__.core.invoke(job.cmd, job.args);
      else value = await (new Function('return (async () => {' + job.code + '})()'))();
      return {ok: true, value};
    } catch (error) {
      return {ok: false, error: error instanceof Error ? 'Error: ' + error.message : error};
    }
  }
  async function loop() {
    for (;;) {
      let job = null;
      try {
        const answer = await fetch('/job?' + encodeURIComponent(location.href));
        if (answer.status === 200) job = await answer.json();
      } catch (error) { await new Promise((r) => setTimeout(r, 200)); }
      if (job) {
        const outcome = await runJob(job);
        await report({kind: 'result', id: job.id, href: location.href, ...outcome});
      } else {
        await new Promise((r) => setTimeout(r, 50));
      }
    }
  }
  report({kind: 'ready', href: location.href, shell: typeof window.__SHELL__,
          invoke: typeof (window.__SHELL__ && window.__SHELL__.core.invoke)});
  loop();
</script>
</body></html>
"""


class BackgroundServer:
    """A socketserver in self.server, served on a daemon thread while the with-block runs."""

    def __enter__(self):
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()
        return False


FOREIGN_PORT = 5174


class ForeignSite(BackgroundServer):
    """http://127.0.0.1:5174, an origin the shell grants nothing: it serves page at every path
    (redirects: {path: handler(request) -> address} answers those paths with a 302 instead)
    and queues the JSON of every POST in reports."""

    def __init__(self, page, redirects=None):
        self.reports = queue.Queue()
        self.seen = []
        site = self
        redirects = redirects or {}

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                path, _, query = self.path.partition("?")
                if path in redirects:
                    self.send_response(302)
                    self.send_header("Location", redirects[path](query))
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                body = page.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                site.reports.put(json.loads(self.rfile.read(length) or b"{}"))
                self.send_response(204)
                self.end_headers()

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server(("127.0.0.1", FOREIGN_PORT), Handler)

    def drain(self):
        """The reports queued so far."""
        found = []
        while True:
            try:
                found.append(self.reports.get_nowait())
            except queue.Empty:
                return found


class TestSite(BackgroundServer):
    """The development address: a page that reports itself and runs queued jobs."""

    def __init__(self, port=SITE_PORT):
        self.port = port
        self.reports = queue.Queue()
        self.history = []
        self.jobs = queue.Queue()
        self.next_id = 0
        self.lock = threading.Lock()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                if self.path.startswith("/job"):
                    asking = urllib.parse.unquote(self.path.partition("?")[2])
                    try:
                        job = site.jobs.get(timeout=0.5)
                    except queue.Empty:
                        job = None
                    if job is not None and not asking.startswith(job.get("origin") or ""):
                        site.jobs.put(job)  # meant for another document
                        job = None
                    if job is None:
                        self.send_response(204)
                        self.end_headers()
                        return
                    body = json.dumps(job).encode()
                    try:
                        self.send_response(200)
                        self.send_header("Content-Type", "application/json")
                        self.send_header("Content-Length", str(len(body)))
                        self.end_headers()
                        self.wfile.write(body)
                        self.wfile.flush()
                    except OSError:
                        # The page that asked navigated away meanwhile: the next one gets it.
                        site.jobs.put(job)
                    return
                else:
                    body = SITE_PAGE.encode()
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                report = json.loads(self.rfile.read(length) or b"{}")
                with site.lock:
                    site.history.append(report)
                site.reports.put(report)
                self.send_response(204)
                self.end_headers()

            def do_HEAD(self):
                self.send_response(200)
                self.end_headers()

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server(("127.0.0.1", port), Handler)

    def wait_report(self, kind, timeout=30.0, where=None):
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError(f"no {kind!r} report within {timeout}s")
            try:
                report = self.reports.get(timeout=remaining)
            except queue.Empty:
                continue
            if report.get("kind") == kind and (where is None or where(report)):
                return report

    def _run(self, job, timeout):
        with self.lock:
            self.next_id += 1
            job["id"] = self.next_id
        self.jobs.put(job)
        return self.wait_report("result", timeout, where=lambda r: r.get("id") == job["id"])

    def invoke(self, cmd, args=None, timeout=15.0, origin=None):
        """The outcome of __SHELL__.core.invoke in the page: {"ok", "value"|"error", "href"}.
        With origin, only a document whose address starts with it runs the job."""
        return self._run({"kind": "invoke", "cmd": cmd, "args": args or {}, "origin": origin}, timeout)

    def run_script(self, code, timeout=15.0, origin=None):
        """Runs the body of an async function in the page; its return value comes back."""
        return self._run({"kind": "script", "code": code, "origin": origin}, timeout)
