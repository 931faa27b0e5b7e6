#!/usr/bin/env python3
"""The Windows figures, under Wine, each beside its floor in the same run (run by scripts/bench):
zunk.exe from its start to its window on the screen, beside a minimal Qt window cross-built the same
way; zunk-cli.exe info and render all from spawn to exit, beside a floor linked as zunk-cli is that
starts and exits. Figure and floor alternate, the order swapped every round, on a persistent Wine
server; the verdict is on the median of the per-round ratios, shown with its 5th-95th percentile
spread. Exits 1 when a target is missed, 77 when Wine or the X tools are missing.

Usage: bench_wine.py --portable DIR --floors DIR --display :N [--rounds N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SKIP = 77
CAPTION_START = "ZUNK v0.601"
FLOOR_CAPTION = "Qt floor window"


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, round(share * (len(ordered) - 1))))]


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
        start = time.monotonic()
        result = subprocess.run(["wine", *argv], env=self.env, cwd=cwd, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=120)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} exited with {result.returncode}")
        return time.monotonic() - start

    def run_to_window(self, argv, caption):
        start = time.monotonic()
        process = subprocess.Popen(["wine", *argv], env=self.env, cwd=self.home, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            while True:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + caption], env=self.env,
                                       capture_output=True)
                if found.returncode == 0 and found.stdout.split():
                    return time.monotonic() - start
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


def measure(figure, floor, rounds):
    """(figure times, floor times, per-round ratios), alternating, the order swapped every round."""
    times, floors, ratios = [], [], []
    figure(), floor()  # warm: the first start of each pays for loading from disk
    for round_number in range(rounds):
        if round_number % 2 == 0:
            a, b = figure(), floor()
        else:
            b, a = floor(), figure()
        times.append(a)
        floors.append(b)
        ratios.append(a / b)
    return times, floors, ratios


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--portable", required=True)
    parser.add_argument("--floors", required=True)
    parser.add_argument("--display", required=True)
    parser.add_argument("--rounds", type=int, default=15)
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
            print(f"{'Windows figure (under Wine)':36} {'median':>9} {'p95':>9}  {'floor':28} {'median':>9}"
                  f"  {'ratio':>6} {'p5-p95':>12}  target  verdict")
            for figure_name, floor_name, target, figure, floor in rows:
                times, floors, ratios = measure(figure, floor, args.rounds)
                ratio = statistics.median(ratios)
                verdict = "pass" if ratio <= target else "MISS"
                missed += verdict == "MISS"
                print(f"{figure_name:36} {statistics.median(times) * 1000:7.1f}ms {percentile(times, 0.95) * 1000:7.1f}ms"
                      f"  {floor_name:28} {statistics.median(floors) * 1000:7.1f}ms  {ratio:6.2f}"
                      f" {percentile(ratios, 0.05):5.2f}-{percentile(ratios, 0.95):<5.2f}  <= {target:<4}  {verdict}")
        finally:
            wine.close()
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
