#!/usr/bin/env python3
"""zunk.exe under Wine, driven as a person drives it, in a real X window: the same hand and eyes as the
Linux real-window test (tests/ui), on a private Xvfb with openbox and a fresh Wine prefix.

Open ROM goes through the system's own file dialog (Wine's "Open"), with a typed Z:\\ path to a ROM
named outside ASCII, and leaves no settings of Qt's behind in the registry; then Load, painting with the mouse, "Show Symbols", Save (exactly the painted
nibbles change), the range message, the save question, About, and System Info with the registry value
present (it starts the program it names) and absent (a message box). The window's outer size is what
Windows measures around it. The message boxes' texts are not read back here: Qt draws them, no Windows
control holds them (the unit tests prove their words). Exit code 77 (skipped) when Wine or the X tools are missing.
"""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ui"))

from editorwindow import (CAPTION, COLUMNS, LEVEL_TEXT, LOAD_BUTTON, OUTER_SIZE, ROWS, SAVE_BUTTON,  # noqa: E402
                          SHOW_SYMBOLS, EditorWindow)
from screen import TileImages, grab  # noqa: E402
from screenchecks import ScreenChecks  # noqa: E402
from tst_realwindow import ABOUT_CAPTION, QUESTION_CAPTION, SyntheticRom, step  # noqa: E402
from xsession import (SCREEN_HEIGHT, SCREEN_WIDTH, Failure, XSession, missing_tools, wait_until,  # noqa: E402
                      wait_until_none)

SKIP = 77
TIME_LIMIT = 280
ROM_NAME = "Ürün 字.nes"
SYSINFO_KEY = r"HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO"
# Wine's own Notepad stands for the System Information tool: a program nobody here wrote.
SYSINFO_STAND_IN = r"C:\windows\system32\notepad.exe"


class WineSession(XSession):
    """The X session with a Wine prefix of its own; every program it starts runs with that prefix."""

    def __init__(self, home, wine):
        super().__init__(home)
        self.wine = wine
        self.prefix = os.path.join(home, "prefix")

    def user_env(self):
        env = super().user_env()
        env.update({"WINEPREFIX": self.prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="})
        return env

    def start(self):
        super().start()
        self.wine_run(["wineboot", "--init"], timeout=120)
        fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        for font in ("tahoma.ttf", "tahomabd.ttf"):
            source = os.path.join("/usr/share/wine/fonts", font)
            if os.path.exists(source):
                shutil.copy(source, fonts)

    def wine_run(self, argv, timeout=60):
        """Runs a Wine command to its end and returns its standard output as text."""
        try:
            result = subprocess.run([self.wine, *argv], env=self.user_env(), cwd=self.home, capture_output=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise Failure(f"wine {' '.join(argv)} did not finish within {timeout} s") from error
        if result.returncode != 0:
            raise Failure(f"wine {' '.join(argv)} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
        return result.stdout.decode("utf-8", errors="replace")

    def stop_wine(self):
        """Ends the prefix's server and waits for it to be gone: "-k" only asks, and a program started
        while the old server is still exiting can connect to it and be dropped with it."""
        subprocess.run(["wineserver", "-k"], env=self.user_env(), capture_output=True, timeout=30)
        subprocess.run(["wineserver", "-w"], env=self.user_env(), capture_output=True, timeout=30)


class WineEditorWindow(EditorWindow):
    """The editor's main window under Wine. The window manager's frame is not the one Windows measures
    (Windows draws none there), so the window counts as framed once the manager has framed it."""

    def _frame_settled(self):
        return len(self.session.property_values(self.window, "_NET_FRAME_EXTENTS")) == 4

    def program_windows(self):
        return self.session.visible_windows(self.process.pid)

    def wait_for_window(self, what, caption=None, contains=None, besides=()):
        """Waits for a window of the program other than the main window, by its caption, with the focus."""
        def shown():
            self.check_running()
            for window in self.program_windows():
                if window == self.window or window in besides or self.session.is_override_redirect(window):
                    continue
                name = self.session.property_text(window, "_NET_WM_NAME") or ""
                if caption is not None and name != caption:
                    continue
                if contains is not None and contains not in name:
                    continue
                if self.session.active_window() == window:
                    return window
            return None

        return wait_until(shown, what)


def windows_path(path):
    """The Z:\\ path under which Wine shows a file of this machine."""
    return "Z:" + path.replace("/", "\\")


class WineScenario(ScreenChecks):
    def __init__(self, args, home):
        self.args = args
        self.home = home
        self.images = TileImages(args.resources)
        self.session = WineSession(home, args.wine)
        self.editor = None
        rng = random.Random(args.seed)
        self.rom = SyntheticRom(args.seed, rng.randint(1, 112))
        self.original = self.rom.copy()
        self.rom_path = os.path.join(home, "roms", ROM_NAME)
        os.makedirs(os.path.dirname(self.rom_path))
        with open(self.rom_path, "wb") as rom_file:
            rom_file.write(self.rom.data)
        self.grid = self.rom.grid()
        cells = rng.sample(range(COLUMNS * ROWS), 3)
        self.click_cells, self.late_cell = cells[:2], cells[2]

    def run(self):
        step("start Xvfb, the window manager and a fresh Wine prefix")
        self.session.start()
        self.session.wine_run(["reg", "delete", SYSINFO_KEY, "/f"], timeout=60) if self.has_sysinfo_key() else None
        step(f"start {self.args.program} under Wine")
        process = self.session.spawn_program("zunk", [self.args.wine, self.args.program], cwd=self.home)
        self.editor = WineEditorWindow(self.session, process, self.images)
        self.editor.find()
        self.check_window()
        self.editor.rest_pointer()
        self.expect_palette(symbols=False)

        step(f'File / "Open ROM" in Wine\'s dialog, the path typed: {windows_path(self.rom_path)}')
        self.editor.choose_file_menu("Open ROM")
        dialog = self.editor.wait_for_window('the "Open" dialog with the focus', contains="Open")
        # Pasted: xdotool cannot type characters outside the keyboard map into Wine, which reads
        # the map once; a path put on the X clipboard is what Windows programs then paste.
        self.paste_text(windows_path(self.rom_path), dialog)
        self.editor.press_key("Return", dialog)
        self.editor.wait_gone(dialog, "the file dialog to close")
        self.expect_buttons(load=True, save=False, when="with the ROM open")

        step(f'level {self.rom.level}, "Load"')
        self.load_level(str(self.rom.level))
        self.expect_cells(symbols=False, what=f"level {self.rom.level} as the ROM holds it")
        self.expect_buttons(load=True, save=True, when="with the level loaded")

        step("paint two cells with the mouse")
        for cell, code in zip(self.click_cells, (9, 8)):
            self.paint(cell, code, symbols=False)
        painted = self.original.copy()
        for cell, code in zip(self.click_cells, (9, 8)):
            painted.set_code(cell, code)

        step('"Show Symbols"')
        self.editor.click_control(SHOW_SYMBOLS)
        self.editor.rest_pointer()
        self.expect_palette(symbols=True)
        self.expect_cells(symbols=True, what="every cell in the symbol look")

        step('"Save": exactly the painted nibbles change')
        self.editor.click_control(SAVE_BUTTON)
        self.editor.rest_pointer()
        self.expect_rom(painted, 'after "Save"')

        step("the range message for level 113")
        self.load_level("113")
        message = self.editor.wait_for_window("the range message")
        self.editor.press_key("Return", message)
        self.editor.wait_gone(message, "the range message to close")

        step('paint once more, File / "Close ROM", Yes to the save question')
        self.paint(self.late_cell, 10, symbols=True)
        self.editor.choose_file_menu("Close ROM")
        question = self.editor.wait_for_window("the save question", caption=QUESTION_CAPTION)
        self.editor.press_key("Return", question)
        self.editor.wait_gone(question, "the save question to close")
        painted.set_code(self.late_cell, 10)
        self.expect_rom(painted, "after Yes to the save question")
        self.expect_buttons(load=False, save=False, when="with the ROM closed")

        step('"About", System Info without the registry value')
        about = self.open_about()
        self.click_sysinfo(about)
        unavailable = self.editor.wait_for_window("the message that System Information is unavailable",
                                                  besides=(about,))
        self.editor.press_key("Return", unavailable)
        self.editor.wait_gone(unavailable, "the message to close")

        step(f"System Info with the registry value naming {SYSINFO_STAND_IN} (wine reg add)")
        self.session.wine_run(["reg", "add", SYSINFO_KEY, "/v", "PATH", "/t", "REG_SZ", "/d", SYSINFO_STAND_IN, "/f"])
        self.click_sysinfo(about)
        notepad = wait_until(lambda: self.find_caption("Notepad"), "the program the registry names to show its window")
        self.session.xdotool("windowactivate", notepad)
        self.editor.press_key("alt+F4", notepad)
        self.editor.wait_gone(notepad, "the started program to close")
        self.session.xdotool("windowactivate", about)
        self.editor.press_key("Escape", about)
        self.editor.wait_gone(about, "Escape to close the About dialog")

        step('File / "Exit"')
        self.editor.wait_active(self.editor.window)
        self.editor.choose_file_menu("Exit")
        code = wait_until(lambda: process.poll() is not None and (process.returncode,),
                          "zunk.exe to end after Exit", timeout=30)[0]
        if code != 0:
            raise Failure(f"zunk.exe ended with exit code {code} after Exit")
        self.expect_rom(painted, "after Exit")

        step("nothing of the program's own in the registry: no HKCU\\Software\\QtProject")
        try:
            self.session.wine_run(["reg", "query", "HKCU\\Software\\QtProject"])
        except Failure:
            pass
        else:
            raise Failure("the Open dialog's history was kept in HKCU\\Software\\QtProject")

    # -- steps -----------------------------------------------------------------------------------

    def paste_text(self, text, window):
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=subprocess.PIPE,
                                env=self.session.user_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clip.communicate(text.encode("utf-8"))
        self.editor.press_key("ctrl+a", window)
        self.editor.press_key("ctrl+v", window)

    def has_sysinfo_key(self):
        try:
            self.session.wine_run(["reg", "query", SYSINFO_KEY])
            return True
        except Failure:
            return False

    def load_level(self, text):
        self.editor.click_text_box(LEVEL_TEXT)
        self.editor.press_key("ctrl+a")
        self.editor.type_text(text)
        self.editor.click_control(LOAD_BUTTON)
        self.editor.rest_pointer()

    def paint(self, cell, code, symbols):
        column, row = self.click_on_cell(cell, code)
        self.expect_cells(symbols, what=f"cell ({column}, {row}) painted with code {code}")

    def open_about(self):
        self.editor.wait_active(self.editor.window)
        self.editor.choose_about()
        return self.editor.wait_for_window("the About dialog", caption=ABOUT_CAPTION)

    def click_sysinfo(self, about):
        # "&System Info..." answers to its mnemonic, as a person with the keyboard uses it.
        self.editor.press_key("alt+s", about)

    def find_caption(self, part):
        try:
            found = self.session.xdotool("search", "--onlyvisible", "--name", part)
        except Failure:
            return None
        return found.split()[0] if found.split() else None

    # -- what must be seen -----------------------------------------------------------------------

    def check_window(self):
        session, window = self.session, self.editor.window
        problems = self.caption_problems(CAPTION)
        # The outer size as Windows has it: what the probe, a Win32 program, reads around the window.
        probe = self.session.wine_run([self.args.probe, CAPTION]).split()
        x, y, width, height, resizable, maximisable = (int(value) for value in probe)
        if (width, height) != (OUTER_SIZE, OUTER_SIZE):
            problems.append(f"Windows measures the window {width}x{height}, not {OUTER_SIZE}x{OUTER_SIZE}")
        if resizable or maximisable:
            problems.append("Windows gives the window a sizing frame or a maximise box")
        actions = session.property_values(window, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"):
            if f"_NET_WM_ACTION_{action}" in actions:
                problems.append(f"the window manager offers {action}")
        # Centred as Qt places it: Qt's idea of the frame under Wine is the window manager's, a few
        # pixels off the one Windows measures.
        centre = ((SCREEN_WIDTH - OUTER_SIZE) // 2, (SCREEN_HEIGHT - OUTER_SIZE) // 2)
        if abs(x - centre[0]) > 6 or abs(y - centre[1]) > 6:
            problems.append(f"the window is at {x},{y}, not centred at {centre[0]},{centre[1]}")
        if problems:
            raise Failure("the main window: " + "; ".join(problems))
        print(f"  window {window}: Windows measures {width}x{height}+{x}+{y}")

    def expect_rom(self, rom, when):
        def differences():
            with open(self.rom_path, "rb") as rom_file:
                data = rom_file.read()
            if len(data) != len(rom.data):
                return [f"the file is {len(data)} bytes long"]
            return [f"byte {i} is 0x{data[i]:02X}, expected 0x{rom.data[i]:02X}"
                    for i in range(len(data)) if data[i] != rom.data[i]]

        wait_until_none(differences, f"the ROM file {when}")


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="zunk.exe")
    parser.add_argument("--probe", required=True, help="the Win32 probe (tests/windows/window_probe.cpp)")
    parser.add_argument("--resources", required=True, help="the resources folder with the tile images")
    parser.add_argument("--wine", default=shutil.which("wine") or "wine")
    parser.add_argument("--artifacts", help="where to leave a screen dump and the logs when the test fails")
    parser.add_argument("--seed", type=int, default=int(os.environ.get("ZUNK_UI_SEED", "601")))
    args = parser.parse_args()
    # The programs run in the test's own home folder.
    args.program, args.probe = os.path.abspath(args.program), os.path.abspath(args.probe)
    return args


def main():
    args = parse_args()
    missing = missing_tools() + [tool for tool in ("wine", "wineserver", "xclip") if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP

    def on_time_limit(_number, _frame):
        raise Failure(f"the whole run took longer than {TIME_LIMIT} s")

    signal.signal(signal.SIGALRM, on_time_limit)
    signal.alarm(TIME_LIMIT)
    print(f"seed {args.seed}")
    with tempfile.TemporaryDirectory(prefix="zunk-wine-ui-") as home:
        scenario = WineScenario(args, home)
        try:
            scenario.run()
        except Failure as error:
            print(f"FAIL: {error}", file=sys.stderr)
            if args.artifacts:
                os.makedirs(args.artifacts, exist_ok=True)
                try:
                    grab(scenario.session).save_png(os.path.join(args.artifacts, "failure-screen.png"))
                except Exception as dump_error:  # noqa: BLE001 - the dump is a help only
                    print(f"(no screen dump: {dump_error})", file=sys.stderr)
                print(f"screen dump in {args.artifacts}", file=sys.stderr)
            return 1
        finally:
            signal.alarm(0)
            try:
                scenario.session.stop_wine()
            except (OSError, subprocess.SubprocessError):
                pass
            scenario.session.close()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
