#!/usr/bin/env python3
"""The station's web page against its floors, measured in the same run:
  page_to_view_ms: a caller's Enter after the page reason until the page in
    headless chromium marks the node ringing (DOM changed), against the same
    Enter until a plain watcher on the node's console socket has the ringing
    state line (the door's part alone); goal at most 100 ms every time
  idle_page_cpu_percent: kvstation's CPU (all its threads, from
    /proc/<pid>/task/*/schedstat) while a connected page sits idle, less the
    same station without a page over as many seconds; goal at most 0.05% of a
    core. A process that only sleeps is the floor of both.

    KALVOR_BIN=build/kalvor KALVOR_TOOLS=build KALVOR_SOURCE=. \\
        python3 bench/station_web_bench.py [--rounds N] [--seconds S]

Needs what the end-to-end tests need (scripts/install-deps): chromium,
chromium-driver, python3-selenium, tmux, pyte.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
os.environ.setdefault("KALVOR_SOURCE", SOURCE)
os.environ.setdefault("KALVOR_BIN", os.path.join(SOURCE, "build", "kalvor"))
os.environ.setdefault("KALVOR_TOOLS", os.path.join(SOURCE, "build"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

from browser import Browser  # noqa: E402
from door import TOOLS, Door, Node, Tmux, dorinfo, wait_until  # noqa: E402
from test_paging import PAGING, REASON_PROMPT, STARTUP, configure  # noqa: E402
from test_station_web import LINK_LINE  # noqa: E402

# Records when the node's row first shows it ringing, in the page's clock.
WATCH_RING = """
window.kvRang = null;
const label = 'node' + arguments[0];
new MutationObserver(() => {
  const tr = document.getElementById(label);
  if (window.kvRang === null && tr && tr.classList.contains('ringing')) window.kvRang = Date.now();
}).observe(document.getElementById('rows'), {subtree: true, childList: true, attributes: true});
"""


def cpu_ns(pid):
    """CPU nanoseconds of all the process's threads."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total


def cpu_percent(pid, seconds):
    before = cpu_ns(pid)
    time.sleep(seconds)
    return 100.0 * (cpu_ns(pid) - before) / 1e9 / seconds


def child_named(parent, name, timeout=5.0):
    def found():
        with open("/proc/%d/task/%d/children" % (parent, parent)) as f:
            for pid in map(int, f.read().split()):
                with open("/proc/%d/comm" % pid) as c:
                    if c.read().strip() == name:
                        return pid
        return None
    return wait_until(found, timeout, what="%s under %d" % (name, parent))


class Bench:
    def __init__(self):
        self.station = tempfile.mkdtemp(prefix="kalvor-bench-station-")
        self.side = tempfile.mkdtemp(prefix="kalvor-bench-web-")
        self.doors, self.nodes = [], []
        self.tmux = self.browser = None

    def start_node(self, number):
        node = Node()
        self.nodes.append(node)
        node.write_lines("DORINFO1.DEF", dorinfo(node=number))
        configure(node, pageSeconds=120)
        door = Door(node, switches=["/Y"], station=(self.station, number))
        self.doors.append(door)
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        return door, caller

    def start_station(self):
        stderr = os.path.join(self.side, "stderr")
        self.tmux = Tmux(self.station, "%s --speaker=none --web=127.0.0.1:0 %s 2>%s; sleep 60" % (
            os.path.join(TOOLS, "kvstation"), self.station, stderr), {"TERM": "xterm", "LANG": "C.UTF-8"})

        def link():
            with open(stderr) as f:
                m = re.search(re.escape(LINK_LINE) + r"(\S+)", f.read())
                return m and m.group(1)
        url = wait_until(lambda: os.path.exists(stderr) and link(), what="the station's link")
        shell = int(self.tmux.run("display-message", "-p", "-t", "door", "#{pane_pid}").strip())
        return url, child_named(shell, "kvstation")

    def close(self):
        if self.browser:
            self.browser.close()
        if self.tmux:
            self.tmux.close()
        for door in self.doors:
            door.stop()
        for node in self.nodes:
            node.cleanup()
        shutil.rmtree(self.station, True)
        shutil.rmtree(self.side, True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    bench = Bench()
    sleeper = subprocess.Popen(["sleep", "3600"])
    try:
        bench.start_node(1)
        url, station = bench.start_station()
        time.sleep(1.0)  # the station settles
        sleeper_before = cpu_ns(sleeper.pid)
        without_page = cpu_percent(station, args.seconds)
        bench.browser = Browser()
        bench.browser.open(url)
        bench.browser.wait(lambda: bench.browser.node_row(1), what="node 1 in the page")
        time.sleep(1.0)
        with_page = cpu_percent(station, args.seconds)
        sleeper_percent = 100.0 * (cpu_ns(sleeper.pid) - sleeper_before) / 1e9 / (2 * args.seconds + 1)

        views, floors = [], []
        for number in range(2, 2 + args.rounds):
            door, caller = bench.start_node(number)
            watcher = door.watcher()
            watcher.wait_state(phase="page-reason")
            bench.browser.wait(lambda: bench.browser.node_row(number), what="node %d in the page" % number)
            bench.browser.script(WATCH_RING, number)
            caller.send("bench page")
            time.sleep(0.2)
            sent = time.time()
            caller.send("\r")
            watcher.wait_state(phase="ringing")
            floors.append((time.time() - sent) * 1000)
            rang = bench.browser.wait(lambda: bench.browser.script("return window.kvRang"),
                                      what="node %d ringing in the page" % number)
            views.append(rang - sent * 1000)
            caller.wait_for(PAGING)
            door.stop()
        print("page_to_view_ms      median %.1f  max %.1f  (%s)" % (
            statistics.median(views), max(views), " ".join("%.1f" % v for v in views)))
        print("floor_watcher_ms     median %.1f  max %.1f  (%s)" % (
            statistics.median(floors), max(floors), " ".join("%.1f" % v for v in floors)))
        print("view_to_floor_ratio  median %.2f" % (statistics.median(views) / max(statistics.median(floors), 0.01)))
        print("station_cpu_percent  without page %.4f  with an idle page %.4f  page costs %.4f" % (
            without_page, with_page, with_page - without_page))
        print("floor_cpu_percent    a sleeping process %.4f" % sleeper_percent)
        ok = max(views) <= 100 and with_page - without_page <= 0.05
        print("goals                %s (at most 100 ms every time; an idle page at most 0.05%% of a core)" %
              ("met" if ok else "NOT met"))
        return 0 if ok else 1
    finally:
        sleeper.kill()
        sleeper.wait()
        bench.close()


if __name__ == "__main__":
    sys.exit(main())
