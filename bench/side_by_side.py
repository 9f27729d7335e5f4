"""The program beside the bare engine, in one run (not part of the test run).

    cmake --preset bench && cmake --build --preset bench
    /usr/bin/python3 bench/side_by_side.py [--pairs 7] [--calls 10000]

Each pair runs the program and the floor (bench/floor: one window, one web view, one script
message handler with reply that answers a constant, the same start page) one after the other,
the order swapped from pair to pair, each under a display, session bus and folders of its own
(a fresh profile every run). Two figures:

- bridge round trip: sequential "plugin:app|version" calls from a page on the development
  address; the gaps between consecutive replies, stamped natively by bench/floor/reply_clock.cpp
  preloaded into both processes (the page's own clock has 1 ms steps);
- CPU per call in the UI process and in the web process over the same calls (user + system
  time from /proc, all threads): less disturbed by other load on the machine than the gaps;
- start-up: from spawning the process to the start page's first probe reaching the
  development port, the median of several spawns (--startups, 3 by default) in each pair:
  one spawn moves by more than the difference being measured.

For each figure: the program's min/median/max, the floor's, and the median of the per-pair
ratios. Binds only loopback port 5173 (127.0.0.1); run it inside `unshare --net` when
something else may use that port.
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402
from harness import Session, TestSite  # noqa: E402

sys.path.insert(0, HERE)
import e2e_bench  # noqa: E402

LOOP = """
  const calls = %d;
  for (let i = 0; i < calls; i++) await __SHELL__.core.invoke('plugin:app|version');
  return calls;
"""
WARM_UP = 100


def start_page(build):
    """The start page the program embeds (the build's generated copy when there is one)."""
    for candidate in (os.path.join(build, "ui", "with-development-address", "index.html"),
                      os.path.join(build, "ui", "index.html"), os.path.join(ROOT, "ui", "index.html")):
        if os.path.exists(candidate):
            return candidate
    raise SystemExit("no start page found")


class Subject:
    def __init__(self, name, program, env):
        self.name, self.program, self.env = name, program, env

    def session(self, extra=None):
        os.environ["BRIVELTA_PROGRAM"] = self.program
        return Session(extra_env={**self.env, **(extra or {})})


TICKS = os.sysconf("SC_CLK_TCK")
WEB_PROCESS = "WebKitWebProces"  # the kernel keeps 15 characters of a name


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found


def cpu_seconds(session, program):
    """User + system seconds so far of the session's UI process and of its web processes."""
    ui_name = os.path.basename(program)[:15]
    spent = {"ui": 0.0, "web": 0.0}
    for pid in descendants(session.process.pid):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        seconds = (int(fields[11]) + int(fields[12])) / TICKS
        if name == ui_name:
            spent["ui"] += seconds
        elif name == WEB_PROCESS:
            spent["web"] += seconds
    return spent


def round_trip(subject, clock, calls):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "stamps")
        start = os.path.join(scratch, "start")
        env = {"LD_PRELOAD": clock, "REPLY_CLOCK_OUT": out, "REPLY_CLOCK_COUNT": str(calls),
               "REPLY_CLOCK_START": start}
        with TestSite() as site, subject.session(env) as session:
            site.wait_report("ready", timeout=60)
            # Only the loop's replies are stamped: not the hello, the start page's calls or a
            # first few calls of the page, which build each side's script context on the way.
            warmed = site.run_script(LOOP % WARM_UP, timeout=60)
            assert warmed.get("ok"), warmed
            open(start, "w").close()
            before = cpu_seconds(session, subject.program)
            outcome = site.run_script(LOOP % (calls + 1), timeout=600)
            after = cpu_seconds(session, subject.program)
            assert outcome.get("ok"), outcome
            harness.wait_for(lambda: os.path.exists(out) and os.path.getsize(out) > 0, 30,
                             what="the reply clock's stamps")
            time.sleep(0.2)  # the file is written in one go right after the last reply
            with open(out) as stamps:
                at = [int(line) for line in stamps if line.strip()]
    gaps = sorted((b - a) / 1e6 for a, b in zip(at, at[1:]))
    assert len(gaps) == calls, f"{subject.name}: {len(gaps)} gaps for {calls} calls"
    return {"median": statistics.median(gaps), "p99": gaps[int(len(gaps) * 0.99)],
            "mean": statistics.fmean(gaps),
            "ui_cpu": (after["ui"] - before["ui"]) / (calls + 1) * 1e6,
            "web_cpu": (after["web"] - before["web"]) / (calls + 1) * 1e6}


def spawn_to_first_probe(subject):
    return e2e_bench.first_probe_after_spawn(subject.session)


def spread(values, unit):
    return (f"min {min(values):8.3f}  median {statistics.median(values):8.3f}  "
            f"max {max(values):8.3f} {unit}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--program", help="the program to measure (default: the build's); the floor "
                        "and the reply clock stay the build's, so runs of two trees share one floor")
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--calls", type=int, default=10000)
    parser.add_argument("--startups", type=int, default=3, help="spawns per subject in each pair")
    args = parser.parse_args()

    program = args.program or os.path.join(args.build, "src", "brivelta-desktop")
    floor = os.path.join(args.build, "bench", "floor", "brivelta-bench-floor")
    clock = os.path.join(args.build, "bench", "floor", "libbrivelta-reply-clock.so")
    for path in (program, floor, clock):
        if not os.path.exists(path):
            raise SystemExit(f"missing {path}: build the bench preset first")
    subjects = [Subject("program", program, {}),
                Subject("floor", floor, {"FLOOR_PAGE": start_page(args.build)})]

    figures = ("median", "p99", "mean", "ui_cpu", "web_cpu")
    results = {s.name: {key: [] for key in figures + ("startup",)} for s in subjects}
    print(f"{os.cpu_count()} cores, {args.pairs} pairs, {args.calls} calls per round trip run, "
          f"{args.startups} spawns per start-up figure")
    for pair in range(args.pairs):
        order = subjects if pair % 2 == 0 else list(reversed(subjects))
        trips = {subject.name: round_trip(subject, clock, args.calls) for subject in order}
        # The spawns alternate too, so that a slow moment of the machine falls on both.
        spawns = {subject.name: [] for subject in order}
        for _ in range(args.startups):
            for subject in order:
                spawns[subject.name].append(spawn_to_first_probe(subject))
        for subject in order:
            trip, startup = trips[subject.name], statistics.median(spawns[subject.name])
            for key in figures:
                results[subject.name][key].append(trip[key])
            results[subject.name]["startup"].append(startup)
            print(f"  pair {pair + 1} {subject.name:7s}: round trip median {trip['median']:.3f} ms, "
                  f"p99 {trip['p99']:.3f} ms, mean {trip['mean']:.3f} ms, CPU per call UI {trip['ui_cpu']:.0f} µs "
                  f"web {trip['web_cpu']:.0f} µs; start-up {startup:.0f} ms",
                  flush=True)

    print()
    for key, label, unit in (("median", "round trip median", "ms"), ("p99", "round trip p99", "ms"),
                             ("mean", "round trip mean", "ms"),
                             ("ui_cpu", "UI process CPU per call", "µs"),
                             ("web_cpu", "web process CPU per call", "µs"),
                             ("startup", "spawn to first probe", "ms")):
        mine, bare = results["program"][key], results["floor"][key]
        ratio = statistics.median(m / b for m, b in zip(mine, bare))
        print(f"{label}:")
        print(f"  program {spread(mine, unit)}")
        print(f"  floor   {spread(bare, unit)}")
        print(f"  median of per-pair ratios: {ratio:.3f}x")


if __name__ == "__main__":
    main()
