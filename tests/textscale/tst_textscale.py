#!/usr/bin/env python3
"""The editor's text at every display scale, on a real screen: at each scale the program opens a ROM,
loads a level and the pointer moves over it; then the text of the position readout (both lines),
"Selected:", the check box and the two buttons must have on the screen the ink of what a QLabel draws
of the same text and font at that size (the reference program, text_reference, says what that is).
A line cut off is lower than the reference's or missing; letters drifting apart make a line wider,
by a pixel a letter. On Linux the scales are QT_SCALE_FACTOR 1, 1.25, 1.5 and 2; with --wine the
program is zunk.exe in a Wine prefix with Tahoma at 96, 120, 144 and 192 DPI.
Exit code 77 (skipped) when a tool is missing.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ui"))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))

import xsession  # noqa: E402
from xsession import Failure, XSession, missing_tools, stop, wait_until  # noqa: E402

SKIP = 77
# Large enough for the window at 200 %.
xsession.SCREEN_WIDTH, xsession.SCREEN_HEIGHT = 1280, 1200
LINUX_SCALES = ("1", "1.25", "1.5", "2")
WINE_DPIS = (96, 120, 144, 192)
# As the reference counts ink: a glyph's body, not its antialiased rim or a control's frame.
INK = 128
# Antialiasing moves an edge by a pixel either way; a pixel a letter of drift moves it by more.
WIDTH_TOLERANCE = 2
HEIGHT_TOLERANCE = 1


def step(text):
    print(f"- {text}", flush=True)


def reference(runner, program, scale):
    """Places to reach, and each control's crop and ink lines, from the reference program's two runs:
    the layout at the scale, then the texts drawn unscaled."""
    layout = runner.reference(program, scale, [])
    places = {}
    for line in layout.splitlines():
        fields = line.split()
        if len(fields) == 3 and "\t" not in line:
            places[fields[0]] = (int(fields[1]), int(fields[2]))
    path = os.path.join(runner.session.home, f"layout-{scale}.txt")
    with open(path, "w", encoding="utf-8") as layout_file:
        layout_file.write("".join(line + "\n" for line in layout.splitlines() if "\t" in line))
    drawn = runner.reference(program, None, ["--draw", runner.file_name(path)])
    controls = {}
    for line in drawn.splitlines():
        fields = line.split()
        if len(fields) >= 5:
            rect = tuple(int(value) for value in fields[1:5])
            ink = [tuple(int(v) for v in pair.split(",")) for pair in fields[5:]]
            controls[fields[0]] = (rect, ink)
    if "pointer" not in places or len(controls) != 5:
        raise Failure(f"the reference program printed no layout:\n{layout}\n{drawn}")
    return places, controls


def grab_region(session, x, y, width, height):
    """The gray levels of a rectangle of the screen, row by row."""
    raw = session.tool(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8",
                        "gray:-"], timeout=20)
    if len(raw) != width * height:
        raise Failure(f"expected {width}x{height} gray pixels, got {len(raw)}")
    return [raw[row * width:(row + 1) * width] for row in range(height)]


def ink_lines(rows):
    """(width, height) of each band of rows with ink, top to bottom."""
    lines, band = [], None
    for y, row in enumerate(list(rows) + [b""]):
        xs = [x for x, value in enumerate(row) if value < INK]
        if xs:
            left, right = min(xs), max(xs)
            band = [left, right, y, y] if band is None else [min(band[0], left), max(band[1], right), band[2], y]
        elif band is not None:
            lines.append((band[1] - band[0] + 1, band[3] - band[2] + 1))
            band = None
    return lines


def differences(shown, expected):
    if len(shown) != len(expected):
        return f"{len(shown)} lines of ink, the reference {len(expected)}"
    for number, ((width, height), (ref_width, ref_height)) in enumerate(zip(shown, expected), 1):
        if abs(width - ref_width) > WIDTH_TOLERANCE or abs(height - ref_height) > HEIGHT_TOLERANCE:
            return f"line {number} is {width}x{height} pixels of ink, the reference {ref_width}x{ref_height}"
    return None


class WineRunner:
    """zunk.exe and the reference under Wine, in one prefix whose DPI changes between runs."""

    def __init__(self, home, wine):
        from tst_realwindow_wine import WineSession
        self.session = WineSession(home, wine)
        self.wine = wine
        self.rom_path = None

    def start(self):
        self.session.start()

    def scales(self):
        return [str(dpi) for dpi in WINE_DPIS]

    def prepare(self, scale):
        self.session.stop_wine()
        self.session.wine_run(["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                               "/d", scale, "/f"])
        self.session.stop_wine()

    def reference(self, program, scale, arguments):
        """The reference's output; scale None: with the toolkit's scaling off."""
        env = self.session.user_env()
        if scale is None:
            env["QT_ENABLE_HIGHDPI_SCALING"] = "0"
        for attempt in range(2):
            result = subprocess.run([self.wine, program, *arguments], env=env, cwd=self.session.home,
                                    capture_output=True, timeout=60)
            if result.returncode == 0:
                return result.stdout.decode().replace("\r\n", "\n")
            # Printing nothing at all, it never ran: Wine failed to start it. Once more, from a
            # fresh server; a failure of the program's own says something and is not retried.
            if attempt or result.stdout or result.stderr.strip():
                break
            print(f"  {os.path.basename(program)} ended ({result.returncode}) before printing anything: once more",
                  flush=True)
            self.session.stop_wine()
        raise Failure(f"{program} failed ({result.returncode}): {result.stderr.decode(errors='replace')}"
                      f"{result.stdout.decode(errors='replace')}")

    def file_name(self, path):
        return "Z:" + path.replace("/", "\\")

    def spawn(self, program, scale):
        return self.session.spawn_program("zunk", [self.wine, program], cwd=self.session.home)


    def enter_path(self, session, path):
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=subprocess.PIPE,
                                env=session.user_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clip.communicate(self.file_name(path).encode("utf-8"))
        session.xdotool("key", "--clearmodifiers", "ctrl+a")
        session.xdotool("key", "--clearmodifiers", "ctrl+v")


class LinuxRunner:
    """zunk and the reference on the X display, with QT_SCALE_FACTOR."""

    def __init__(self, home):
        self.session = XSession(home)

    def start(self):
        self.session.start()

    def scales(self):
        return list(LINUX_SCALES)

    def prepare(self, scale):
        pass

    def env(self, scale):
        env = self.session.user_env()
        if scale is None:
            env["QT_ENABLE_HIGHDPI_SCALING"] = "0"
        else:
            env["QT_SCALE_FACTOR"] = scale
        return env

    def reference(self, program, scale, arguments):
        """The reference's output; scale None: with the toolkit's scaling off."""
        result = subprocess.run([program, *arguments], env=self.env(scale), capture_output=True, timeout=60)
        if result.returncode != 0:
            raise Failure(f"{program} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode()

    def file_name(self, path):
        return path

    def spawn(self, program, scale):
        return self.session._spawn("zunk", [program], env=self.env(scale), cwd=self.session.home)

    def enter_path(self, session, path):
        session.xdotool("key", "--clearmodifiers", "ctrl+a")
        session.xdotool("type", "--delay", "5", path)


def write_rom(folder):
    """A synthetic ROM: a header and seeded bytes, big enough for every level."""
    from tst_realwindow import SyntheticRom
    rom = SyntheticRom(33, 5)
    path = os.path.join(folder, "scale.nes")
    with open(path, "wb") as rom_file:
        rom_file.write(rom.data)
    return path, rom.level


def check_scale(runner, args, scale, rom_path, level):
    session = runner.session
    runner.prepare(scale)
    places, controls = reference(runner, args.reference, scale)
    process = runner.spawn(args.program, scale)
    try:
        def main_window():
            if process.poll() is not None:
                raise Failure(f"the program ended ({process.returncode}) before its window showed")
            found = session.tool_ok(["xdotool", "search", "--onlyvisible", "--name", "^ZUNK v0\\.601"]) or ""
            return found.split()[0] if found.split() else None

        window = wait_until(main_window, "the main window", timeout=60)
        wait_until(lambda: session.active_window() == window or None, "the main window to have the focus")
        time.sleep(0.5)
        x0, y0, _, _ = session.geometry(window)

        def at(name):
            x, y = places[name]
            return x0 + x, y0 + y

        session.xdotool("mousemove", *at("menu_file"), "click", "1")
        time.sleep(0.5)
        session.xdotool("key", "Down", "Return")
        dialog = wait_until(lambda: (session.active_window() not in (None, window)) and session.active_window(),
                            "the Open dialog with the focus")
        runner.enter_path(session, rom_path)
        session.xdotool("key", "Return")
        wait_until(lambda: session.active_window() == window or None, "the Open dialog to close", timeout=30)
        load_rect = controls["cmd_load"][0]
        for attempt in range(3):
            # The box takes the focus a moment after the click; keys sent before it are lost, and
            # "Load" of an empty box shows the range message: answered, and typed again.
            time.sleep(0.5)
            session.xdotool("mousemove", *at("txt_curLevel"), "click", "1")
            time.sleep(0.3)
            session.xdotool("key", "--clearmodifiers", "ctrl+a")
            session.xdotool("type", str(level))
            time.sleep(0.2)
            session.xdotool("mousemove", x0 + load_rect[0] + load_rect[2] // 2,
                            y0 + load_rect[1] + load_rect[3] // 2, "click", "1")
            time.sleep(1)
            if session.active_window() == window:
                break
            session.xdotool("key", "Return")
            wait_until(lambda: session.active_window() == window or None, "the range message to close")
        else:
            raise Failure(f"level {level} did not load")
        # Moved there in two steps, so the readout is written by a move over the level.
        px, py = at("pointer")
        session.xdotool("mousemove", px - 3, py - 3)
        time.sleep(0.2)
        session.xdotool("mousemove", px, py)

        seen = {}

        def compared():
            problems = []
            for name, ((x, y, width, height), expected) in controls.items():
                shown = ink_lines(grab_region(session, x0 + x, y0 + y, width, height))
                seen[name] = shown
                problem = differences(shown, expected)
                if problem:
                    problems.append(f"{name}: {problem}")
            return problems

        deadline = time.monotonic() + 10
        problems = compared()
        while problems and time.monotonic() < deadline:
            time.sleep(0.5)
            problems = compared()
        if problems:
            if args.artifacts:
                os.makedirs(args.artifacts, exist_ok=True)
                session.tool(["import", "-window", "root", os.path.join(args.artifacts, f"screen-{scale}.png")],
                             timeout=20)
            raise Failure(f"at {scale}: " + "; ".join(problems))
        print("  ink (width x height a line): " + ", ".join(
            f"{name} " + " ".join(f"{w}x{h}" for w, h in lines) for name, lines in seen.items()), flush=True)
        del dialog
    finally:
        stop(process)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="zunk, or zunk.exe with --wine")
    parser.add_argument("--reference", required=True, help="text_reference (beside zunk.exe's DLLs with --wine)")
    parser.add_argument("--wine", nargs="?", const="wine", help="run under this wine")
    parser.add_argument("--artifacts", help="where to leave screen dumps when the check fails")
    args = parser.parse_args()
    args.program, args.reference = os.path.abspath(args.program), os.path.abspath(args.reference)

    tools = list(missing_tools())
    if args.wine:
        tools += [tool for tool in (args.wine, "wineserver", "wineboot", "xclip") if not shutil.which(tool)]
    if tools:
        print(f"text-scale screen check skipped: missing {', '.join(tools)}")
        return SKIP
    home = tempfile.mkdtemp(prefix="zunk-textscale.")
    runner = WineRunner(home, args.wine) if args.wine else LinuxRunner(home)
    try:
        rom_path, level = write_rom(home)
        step("start Xvfb and the window manager" + (" and a fresh Wine prefix" if args.wine else ""))
        runner.start()
        for scale in runner.scales():
            step(f"at {scale}{' DPI' if args.wine else ''}: open, load level {level}, move over it, compare the text")
            check_scale(runner, args, scale, rom_path, level)
        print("PASS")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        if args.wine:
            runner.session.stop_wine()
        runner.session.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
