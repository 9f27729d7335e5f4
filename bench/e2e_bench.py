"""Benchmarks of the running program (not part of the test run).

    BRIVELTA_PROGRAM=build/release/src/brivelta-desktop /usr/bin/python3 bench/e2e_bench.py [roundtrip|startup|all]

roundtrip: median and p99 of 10,000 sequential "plugin:app|version" calls from a page on the
development address. startup: from spawning the program to the start page's first probe
request reaching the development port (median of 5 runs). Both bind port 5173.
"""

import os
import socket
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Session, TestSite  # noqa: E402

ROUNDTRIP = """
  // The page's clock is coarsened (1 ms steps), so the mean over all calls is given too.
  const times = [];
  const start = performance.now();
  for (let i = 0; i < 10000; i++) {
    const t0 = performance.now();
    await __SHELL__.core.invoke('plugin:app|version');
    times.push(performance.now() - t0);
  }
  const mean = (performance.now() - start) / 10000;
  times.sort((a, b) => a - b);
  return {median: times[5000], p99: times[9900], max: times[9999], mean};
"""


def roundtrip():
    with TestSite() as site, Session():
        site.wait_report("ready", timeout=60)
        outcome = site.run_script(ROUNDTRIP, timeout=300)
        assert outcome["ok"], outcome
        v = outcome["value"]
        print(f"bridge round trip over 10,000 calls: median {v['median']:.3f} ms, "
              f"p99 {v['p99']:.3f} ms, max {v['max']:.3f} ms, mean {v['mean']:.3f} ms")


def first_probe_after_spawn(start_session=Session):
    """Milliseconds from spawning the session's program to the first probe at the development port."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 5173))
    listener.listen(8)
    got = {}

    def accept():
        connection, _ = listener.accept()
        got["at"] = time.monotonic()
        connection.close()

    thread = threading.Thread(target=accept, daemon=True)
    thread.start()
    try:
        with start_session() as session:
            start = time.monotonic()
            thread.join(timeout=60)
            if "at" not in got:
                raise AssertionError("no probe reached the development port:\n" + session.log())
            # The session's own set-up (Xvfb, bus) happened before `start`.
            return (got["at"] - start) * 1000
    finally:
        listener.close()


def startup(runs=5):
    times = [first_probe_after_spawn() for _ in range(runs)]
    print(f"spawn to the start page's first probe: median {statistics.median(times):.0f} ms "
          f"(runs: {', '.join(f'{t:.0f}' for t in times)})")


if __name__ == "__main__":
    which = sys.argv[1] if len(sys.argv) > 1 else "all"
    if which in ("roundtrip", "all"):
        roundtrip()
    if which in ("startup", "all"):
        startup()
