#!/usr/bin/env python3
"""The Windows figures, under Wine, each beside its floor in the same run (run by scripts/bench):
zunk.exe from its start to its window on the screen, beside a minimal Qt window cross-built the same
way; zunk-cli.exe info and render all from spawn to exit, beside a floor linked as zunk-cli is that
starts and exits. Each in wall time and in processor time (user + system of the program's process
tree: Wine's start, some 200 ms of the wall time, waits on its server, which hides a difference of
tens of milliseconds in the program's own work). Figure and floor alternate, the order swapped every
round, on a persistent Wine server; rounds go on until the 99% interval of the median per-round
ratio is clear of the target by 3% or narrower than a tenth of the ratio, or the row's time is up.
Exits 1 when a target is clearly missed, 77 when Wine or the X tools are missing.

Usage: bench_wine.py --portable DIR --floors DIR --display :N [--rounds N] [--seconds S]
"""

import argparse
import math
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SKIP = 77
CAPTION_START = "ZUNK v0.601"
FLOOR_CAPTION = "Qt floor window"


MARGIN = 0.03
LEVEL = 0.99
RESOLUTION = 0.10


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, round(share * (len(ordered) - 1))))]


def median_interval(values, level=LEVEL):
    """The median's distribution-free interval, as the benchmark program's table computes it."""
    ordered = sorted(values)
    n = len(ordered)
    tail = (1.0 - level) / 2.0
    below, k = 0.0, 0
    while k < n // 2:
        p = math.exp(math.lgamma(n + 1) - math.lgamma(k + 1) - math.lgamma(n - k + 1) + n * math.log(0.5))
        if below + p > tail:
            break
        below += p
        k += 1
    return (ordered[k - 1] if k else ordered[0]), statistics.median(ordered), (ordered[n - k] if k else ordered[-1])


def verdict(interval, target):
    low, _, high = interval
    if high <= target / (1 + MARGIN):
        return "pass"
    if low > target * (1 + MARGIN):
        return "MISS"
    return "too close to call"


def resolved(interval, target):
    low, middle, high = interval
    return verdict(interval, target) != "too close to call" or high - low <= RESOLUTION * middle


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def tree_cpu(root):
    """Processor time so far of a process and its descendants, in seconds."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                parents[int(entry)] = int(fields[1])
            except (OSError, IndexError, ValueError):
                pass
    tree, grew = {root}, True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grew = True
    total = 0.0
    ticks = os.sysconf("SC_CLK_TCK")
    for pid in tree:
        try:
            threads = 0.0
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                    threads += int(schedstat.read().split()[0]) / 1e9
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            # The live threads to the nanosecond; the process's own ticks count threads gone too.
            total += max(threads, (int(fields[11]) + int(fields[12])) / ticks)
            total += (int(fields[13]) + int(fields[14])) / ticks  # children reaped
        except (OSError, IndexError, ValueError):
            pass
    return total


class Wine:
    def __init__(self, home, display):
        self.home = home
        self.env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": home, "WINEPREFIX": os.path.join(home, "prefix"),
                    "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "DISPLAY": display, "LANG": "C.UTF-8"}
        subprocess.run(["wineboot", "--init"], env=self.env, capture_output=True, check=True, timeout=180)
        # A server that stays between the runs, as on a desktop where Windows is already up.
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=30)
        self.server.wait(timeout=30)

    def run_to_exit(self, argv, cwd):
        """(wall seconds, processor seconds of the process tree) from spawn to exit."""
        start, cpu = time.monotonic(), children_cpu()
        result = subprocess.run(["wine", *argv], env=self.env, cwd=cwd, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=120)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} exited with {result.returncode}")
        return time.monotonic() - start, children_cpu() - cpu

    def run_to_window(self, argv, caption):
        """(wall seconds, processor seconds of the process tree) from spawn to its window shown."""
        start = time.monotonic()
        process = subprocess.Popen(["wine", *argv], env=self.env, cwd=self.home, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            while True:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + caption], env=self.env,
                                       capture_output=True)
                if found.returncode == 0 and found.stdout.split():
                    return time.monotonic() - start, tree_cpu(process.pid)
                if process.poll() is not None or time.monotonic() - start > 60:
                    raise RuntimeError(f"{argv[0]} showed no window")
                time.sleep(0.005)
        finally:
            process.kill()
            process.wait()
            # The next start finds no window of this one.
            while subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + caption], env=self.env,
                                 capture_output=True).stdout.split():
                time.sleep(0.02)


def measure(figure, floor, target, rounds, seconds):
    """Per-round wall and processor ratios, figure and floor alternating, the order swapped every
    round: at least `rounds`, then on until both intervals are resolved or `seconds` have gone."""
    walls, cpus, ratios = {"figure": [], "floor": []}, {"figure": [], "floor": []}, {"wall": [], "cpu": []}
    figure(), floor()  # warm: the first start of each pays for loading from disk
    started = time.monotonic()
    round_number = 0
    while True:
        if round_number >= rounds and (all(resolved(median_interval(r), target) for r in ratios.values())
                                       or time.monotonic() - started > seconds):
            break
        if round_number % 2 == 0:
            a, b = figure(), floor()
        else:
            b, a = floor(), figure()
        for side, (wall, cpu) in (("figure", a), ("floor", b)):
            walls[side].append(wall)
            cpus[side].append(cpu)
        ratios["wall"].append(a[0] / b[0])
        ratios["cpu"].append(a[1] / b[1] if b[1] > 0 else float("inf"))
        round_number += 1
    return walls, cpus, ratios


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--portable", required=True)
    parser.add_argument("--floors", required=True)
    parser.add_argument("--display", required=True)
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--seconds", type=float, default=90.0)
    args = parser.parse_args()
    missing = [tool for tool in ("wine", "wineserver", "wineboot", "xdotool") if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP

    with tempfile.TemporaryDirectory(prefix="zunk-bench-wine-") as home:
        # The floors beside the programs, so they load the same Qt and runtime DLLs.
        programs = os.path.join(home, "zunk")
        shutil.copytree(args.portable, programs)
        for name in os.listdir(args.floors):
            shutil.copy(os.path.join(args.floors, name), programs)
        root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
        subprocess.run([sys.executable, os.path.join(root, "scripts", "make-test-rom"), os.path.join(home, "rom.nes")],
                       check=True, stdout=subprocess.DEVNULL)
        exe = lambda name: os.path.join(programs, name)  # noqa: E731
        wine = Wine(home, args.display)
        try:
            rows = [
                ("zunk.exe start-up to its window", "minimal Qt window .exe", 2.0,
                 lambda: wine.run_to_window([exe("zunk.exe")], CAPTION_START),
                 lambda: wine.run_to_window([exe("zunk_floor_qt_window.exe")], FLOOR_CAPTION)),
                ("zunk-cli.exe info", "floor .exe: start and exit", 1.5,
                 lambda: wine.run_to_exit([exe("zunk-cli.exe"), "info", "rom.nes"], home),
                 lambda: wine.run_to_exit([exe("zunk_floor_cli.exe"), "--read", "rom.nes"], home)),
                ("zunk-cli.exe render all", "floor .exe: start and exit", 3.0,
                 lambda: wine.run_to_exit([exe("zunk-cli.exe"), "render", "rom.nes", "-o", "-"], home),
                 lambda: wine.run_to_exit([exe("zunk_floor_cli.exe"), "--read", "rom.nes"], home)),
            ]
            missed = 0
            print(f"{'Windows figure (under Wine)':36} {'time':5} {'median':>9} {'p95':>9}  {'floor':28} {'median':>9}"
                  f"  {'ratio':>6} {'99% interval':>12} {'pairs':>5}  target  verdict")
            for figure_name, floor_name, target, figure, floor in rows:
                walls, cpus, ratios = measure(figure, floor, target, args.rounds, args.seconds)
                for kind, times in (("wall", walls), ("cpu", cpus)):
                    interval = median_interval(ratios[kind])
                    outcome = verdict(interval, target)
                    missed += outcome == "MISS"
                    print(f"{figure_name:36} {kind:5} {statistics.median(times['figure']) * 1000:7.1f}ms"
                          f" {percentile(times['figure'], 0.95) * 1000:7.1f}ms  {floor_name:28}"
                          f" {statistics.median(times['floor']) * 1000:7.1f}ms  {interval[1]:6.2f}"
                          f" {interval[0]:6.2f}-{interval[2]:<5.2f} {len(ratios[kind]):5}  <= {target:<4}  {outcome}")
        finally:
            wine.close()
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
