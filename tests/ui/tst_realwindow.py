#!/usr/bin/env python3
"""ZUNK used as a person uses it, in a real X window: open a ROM, load a level, paint, switch the look,
save, close with the save question and exit, reading back the screen and the ROM file at each step.

Input comes only from xdotool; the program runs with a user's environment and knows nothing of the test.
Exit code 77 (skipped) when the X tools are not installed.
"""

import argparse
import os
import random
import shutil
import signal
import sys
import tempfile
import time

from editorwindow import (COLUMNS, LEVEL_TEXT, LOAD_BUTTON, OUTER_SIZE, RESTING_PLACE, ROWS, SAVE_BUTTON,
                          SHOW_SYMBOLS, CAPTION, EditorWindow)
from screen import TileImages, grab
from screenchecks import ScreenChecks
from titlebar import CaptionGlyphs, frame_title_bar
from xsession import (SCREEN_HEIGHT, SCREEN_WIDTH, Failure, XSession, missing_tools, wait_until,
                      wait_until_none)

SKIP = 77
HEADER_SIZE = 16
ROM_SIZE = HEADER_SIZE + 8 * 8192  # all seven level groups and bytes past them that must stay untouched
LEVEL_BYTES = 336
CELLS = COLUMNS * ROWS
TIME_LIMIT = 240  # seconds for the whole run; the CTest timeout lies above it so the clean-up always runs

QUESTION_CAPTION = "ZUNK, Save ?"
MESSAGE_CAPTION = "ZUNK"
SHORT_SIZE = 30000  # a file that ends before level SHORT_LEVEL begins
SHORT_LEVEL = 100
# A stand-in System Information viewer: it hands over to grep, which writes the signal lines of its own
# status (exec keeps the blocked and the ignored signals) and its parent next to the script.
SIGNAL_REPORTER = "#!/bin/sh\nexec grep -E '^(Sig|PPid)' /proc/self/status > \"$(dirname \"$0\")/signals\"\n"
ABOUT_CAPTION = "About ZUNK 0.6\u00df"

CLICK_CODE = 9    # painted with a single click: black in the plain look, a T in the symbol look
DRAG_CODE = 8     # painted with a drag: a block in the plain look
LATE_CODE = 10    # painted after "Save", so only the answer Yes to the save question writes it
BLACK_CODES = [code for code in range(16) if code not in TileImages.PLAIN_BLOCK_CODES]


def level_offset(level):
    """Where a level's 336 bytes start in the ROM file."""
    return HEADER_SIZE + 8192 * ((level - 1) // 16) + LEVEL_BYTES * ((level - 1) % 16)


class SyntheticRom:
    """A ROM image of seeded-random bytes behind a 16-byte header, with cell access for one level."""

    def __init__(self, seed, level):
        rng = random.Random(seed)
        self.level = level
        self.data = bytearray(b"NES\x1a" + bytes(rng.randrange(256) for _ in range(ROM_SIZE - 4)))
        self.base = level_offset(level)

    def code(self, cell):
        """The tile code of a cell (0..671) of the level."""
        byte = self.data[self.base + cell // 2]
        return byte >> 4 if cell % 2 == 0 else byte & 0x0F

    def set_code(self, cell, code):
        """Puts a tile code into a cell of the level."""
        at = self.base + cell // 2
        if cell % 2 == 0:
            self.data[at] = (code << 4) | (self.data[at] & 0x0F)
        else:
            self.data[at] = (self.data[at] & 0xF0) | code

    def grid(self):
        """The level's 672 tile codes."""
        return [self.code(cell) for cell in range(CELLS)]

    def copy(self):
        """An independent copy."""
        other = SyntheticRom.__new__(SyntheticRom)
        other.level, other.base, other.data = self.level, self.base, bytearray(self.data)
        return other


def cell_of(column, row):
    return row * COLUMNS + column


def snapped_cell(x, y):
    """The cell a pointer position in view coordinates paints: whole pixels, quotient truncated toward 0."""
    column, row = int(x / 16), int(y / 16)
    if 0 <= column < COLUMNS and 0 <= row < ROWS:
        return cell_of(column, row)
    return None


class Scenario(ScreenChecks):
    """The walk through the editor, with what must be seen after each step."""

    def __init__(self, args, home):
        self.args = args
        self.home = home
        self.images = TileImages(args.resources)
        self.session = XSession(home)
        self.editor = None
        self.soft_failures = []
        rng = random.Random(args.seed)
        level = rng.randint(1, 112)
        self.rom = SyntheticRom(args.seed, level)
        self.plan_painting(rng)
        self.original = self.rom.copy()
        self.rom_path = os.path.join(home, "roms", "level.nes")
        os.makedirs(os.path.dirname(self.rom_path))
        with open(self.rom_path, "wb") as rom_file:
            rom_file.write(self.rom.data)
        self.grid = self.rom.grid()  # what the level view should show, painting included
        # A second ROM, into which the level is saved without a Load, and a file too short for a level.
        self.other_rom = SyntheticRom(args.seed + 1, level)
        self.other_path = os.path.join(home, "roms", "other.nes")
        with open(self.other_path, "wb") as rom_file:
            rom_file.write(self.other_rom.data)
        self.short_path = os.path.join(home, "roms", "short.nes")
        self.short_data = bytes(rng.randrange(256) for _ in range(SHORT_SIZE))
        with open(self.short_path, "wb") as rom_file:
            rom_file.write(self.short_data)
        self.viewer_dir = os.path.join(home, "viewer")
        os.makedirs(self.viewer_dir)
        viewer = os.path.join(self.viewer_dir, "hardinfo2")
        with open(viewer, "w", encoding="ascii") as script:
            script.write(SIGNAL_REPORTER)
        os.chmod(viewer, 0o755)
        self.bare_session = None

    def plan_painting(self, rng):
        """Chooses the cells to paint and gives them codes that painting visibly and bytewise changes."""
        row = rng.randint(1, ROWS - 6)
        start_column = rng.randint(6, 14)
        # The drag: leftwards along a row to column 0, down three rows, then out of the view to the left.
        points = [(16 * start_column + 8, 16 * row + 8)]
        x, y = points[0]
        while x > 4:
            x = max(4, x - 8)
            points.append((x, y))
        for _ in range(6):
            y += 8
            points.append((x, y))
        # Left of the view by 6 pixels and into the next row: still column 0, so it is painted.
        points.append((-6, y + 16))
        self.drag_points = points
        self.drag_cells = []
        for point in points:
            cell = snapped_cell(*point)
            if cell not in self.drag_cells:
                self.drag_cells.append(cell)
        busy = set(self.drag_cells)
        self.click_cell = self._free_cell(rng, busy)
        busy.add(self.click_cell)
        self.late_cell = self._free_cell(rng, busy)
        for cell in self.drag_cells:
            self.rom.set_code(cell, rng.choice(BLACK_CODES))
        self.rom.set_code(self.click_cell, rng.choice([0, 7]))
        self.rom.set_code(self.late_cell, rng.choice([code for code in range(16) if code != LATE_CODE]))

    @staticmethod
    def _free_cell(rng, busy):
        while True:
            cell = rng.randrange(CELLS)
            if cell not in busy:
                return cell

    # -- the run ---------------------------------------------------------------------------------

    def run(self):
        step("start Xvfb and the window manager")
        self.session.start()
        step(f'how the window manager draws the caption "{QUESTION_CAPTION}" when it has room')
        self.question_glyphs = CaptionGlyphs(self.session, QUESTION_CAPTION)
        step(f"start {self.args.program}")
        process = self.session.spawn_program("zunk", [self.args.program], cwd=self.home, path_first=self.viewer_dir)
        self.editor = EditorWindow(self.session, process, self.images)
        self.editor.find()

        step("the window as it opens")
        self.check_window()
        self.editor.rest_pointer()
        self.expect_palette(symbols=False)
        self.expect_preview(self.images.block, "the block image of code 0")

        step('File / "Open ROM", type the path, Enter')
        self.open_rom(self.rom_path)
        self.expect_buttons(load=True, save=False, when="with the ROM open")

        step(f'level {self.rom.level}, "Load"')
        self.load(self.rom.level)
        self.expect_cells(symbols=False, what=f"level {self.rom.level} as the ROM holds it")
        self.expect_no_dialog("after loading a level that lies wholly inside the file")
        self.expect_buttons(load=True, save=True, when="with the level loaded")
        self.expect_palette(symbols=False)

        step("palette clicks")
        for code in (11, 0, CLICK_CODE):
            self.editor.click_palette(code)
            self.expect_preview(self.images.plain(code), f"entry {code} in the plain look")

        step("a click on the level view")
        self.paint_click(self.click_cell, CLICK_CODE, symbols=False)

        step("a left-button drag across the level view")
        self.editor.click_palette(DRAG_CODE)
        self.expect_preview(self.images.plain(DRAG_CODE), f"entry {DRAG_CODE} in the plain look")
        self.drag()
        self.expect_cells(symbols=False, what="the level with the painted cells")
        self.expect_palette(symbols=False)

        step('"Show Symbols"')
        self.editor.click_control(SHOW_SYMBOLS)
        self.editor.rest_pointer()
        self.expect_palette(symbols=True)
        self.expect_cells(symbols=True, what="every cell in the symbol look")
        self.expect_preview(self.images.plain(DRAG_CODE), "still the plain picture it was taken in")
        self.check_caption_fits()
        self.editor.click_palette(LATE_CODE)
        self.expect_preview(self.images.symbol(LATE_CODE), f"entry {LATE_CODE} in the symbol look")
        if self.args.screenshot:
            self.editor.wait_no_tooltip()
            self.expect_cells(symbols=True, what="every cell in the symbol look")
            grab(self.session).save_png(self.args.screenshot, crop=self.editor.frame_rect())
            print(f"screenshot: {self.args.screenshot}")

        step('"Save"')
        self.editor.click_control(SAVE_BUTTON)
        self.editor.rest_pointer()
        saved = self.painted_rom(late=False)
        self.expect_rom(saved, 'after "Save"')

        step(f"paint one more cell with code {LATE_CODE}")
        self.paint_click(self.late_cell, LATE_CODE, symbols=True)
        self.expect_rom(saved, "while the last painting is not saved yet", settle=True)

        step('File / "Close ROM", Yes to the save question')
        self.editor.choose_file_menu("Close ROM")
        question = self.editor.wait_for_dialog('the question "Save Before Closing ?"', caption=QUESTION_CAPTION)
        self.expect(f'the title bar of the question to show "{QUESTION_CAPTION}" whole',
                    lambda shot: [] if self.question_glyphs.found_in(shot, frame_title_bar(self.session, question))
                    else ["the caption is not drawn as it is in a window wide enough for it"], timeout=5)
        self.expect_question_stays(self.editor, question)
        self.expect_rom(saved, "while the save question is up", settle=True)
        self.editor.press_key("Return", question)
        self.editor.wait_gone(question, "the save question to close")
        self.expect_buttons(load=False, save=False, when="with the ROM closed")
        final = self.painted_rom(late=True)
        self.expect_rom(final, "after Yes to the save question")
        self.expect_cells(symbols=True, what="the last level still shown after the ROM is closed")

        self.save_into_another_rom(final)
        self.load_past_the_end()
        self.about_dialog()

        step('File / "Exit"')
        self.editor.choose_file_menu("Exit")
        code = wait_until(lambda: process.poll() is not None and (process.returncode,),
                          "zunk to end after Exit", timeout=20)[0]
        if code != 0:
            raise Failure(f"zunk ended with exit code {code} after Exit")
        self.expect_rom(final, "after Exit")

        self.close_with_about_open()
        self.question_without_window_manager()

        if self.soft_failures:
            raise Failure("\n".join(self.soft_failures))

    def open_rom(self, path, editor=None):
        """File / "Open ROM", the path typed over whatever name the dialog offers, Enter."""
        editor = editor or self.editor
        editor.choose_file_menu("Open ROM")
        dialog = editor.wait_for_dialog("the file dialog to open with the focus")
        editor.press_key("ctrl+a", dialog)
        editor.type_text(path, dialog)
        editor.press_key("Return", dialog)
        editor.wait_gone(dialog, "the file dialog to close")

    def load(self, level, editor=None):
        """The level number typed over what the box holds, then "Load"."""
        editor = editor or self.editor
        editor.wait_active(editor.window)
        editor.click_text_box(LEVEL_TEXT)
        editor.press_key("ctrl+a")
        editor.type_text(str(level))
        editor.click_control(LOAD_BUTTON)
        editor.rest_pointer()

    def close_rom(self, key, what):
        """File / "Close ROM", answering the save question with a key."""
        self.editor.choose_file_menu("Close ROM")
        question = self.editor.wait_for_dialog('the question "Save Before Closing ?"', caption=QUESTION_CAPTION)
        self.editor.press_key(key, question)
        self.editor.wait_gone(question, f"the save question to close after {what}")

    def expect_no_dialog(self, when):
        time.sleep(0.5)  # a message would come at once; nothing to wait for when none comes
        shown = self.editor.visible_dialogs()
        if shown:
            captions = [self.session.property_text(window, "_NET_WM_NAME") for window in shown]
            raise Failure(f"a dialog is shown {when}: {captions}")

    def expect_question_stays(self, editor, question):
        """Nothing but Yes or No answers the save question: not Escape, not the window manager's close
        (its key, or a pager's request), not the close request a window manager passes on."""
        session = editor.session
        attempts = [("Escape", lambda: editor.press_key("Escape", question))]
        if session.window_manager:
            # Openbox offers a close whatever the window asks for; the close must do nothing then.
            attempts += [("Alt+F4", lambda: editor.press_key("alt+F4", question)),
                         ("a pager's close request", lambda: session.request_close(question, True))]
        attempts.append(("the close message to the program", lambda: session.request_close(question, False)))
        for what, attempt in attempts:
            attempt()
            time.sleep(0.5)  # a refused close has nothing to wait for
            editor.check_running()
            if not session.is_viewable(question):
                raise Failure(f"{what} closed the save question")

    def save_into_another_rom(self, final):
        """The level outlasts the ROM file: Save ROM before the next Load writes it into the file open now."""
        step('File / "Open ROM" of another ROM, then File / "Save ROM" without "Load"')
        self.open_rom(self.other_path)
        self.expect_buttons(load=True, save=False, when="with the other ROM open")
        self.editor.choose_file_menu("Save ROM")
        copied = self.other_rom.copy()
        base = copied.base
        copied.data[base:base + LEVEL_BYTES] = final.data[base:base + LEVEL_BYTES]
        self.expect_rom(copied, 'after "Save ROM" into the other ROM', path=self.other_path, settle=True)
        self.expect_no_dialog('after "Save ROM" into the other ROM')
        self.expect_rom(final, "while the other ROM is open")
        step('File / "Close ROM", Yes')
        self.close_rom("Return", "Yes")
        self.expect_rom(copied, "after Yes to the save question", path=self.other_path)

    def load_past_the_end(self):
        """A level past the end of a short file loads as code 0, then one message says so."""
        step(f'File / "Open ROM" of a {SHORT_SIZE}-byte file, level {SHORT_LEVEL}, "Load"')
        self.open_rom(self.short_path)
        self.load(SHORT_LEVEL)
        message = self.editor.wait_for_dialog("the message that the file is too short", caption=MESSAGE_CAPTION)
        self.editor.press_key("Return", message)
        self.editor.wait_gone(message, "the message to close")
        self.grid = [0] * CELLS
        self.expect_cells(symbols=True, what=f"level {SHORT_LEVEL} with every cell as code 0")
        self.expect_no_dialog("once the message is closed")
        step('File / "Close ROM", No')
        self.close_rom("n", "No")
        with open(self.short_path, "rb") as rom_file:
            if rom_file.read() != self.short_data:
                raise Failure("the short file changed")

    def system_info(self, about):
        """System Info starts the viewer clean: no signal blocked or ignored (the editor ignores SIGXFSZ),
        and not as a child of the editor."""
        step('"System Info..." with a stand-in viewer')
        report_path = os.path.join(self.viewer_dir, "signals")
        self.editor.press_key("alt+s", about)

        def report():
            try:
                with open(report_path, encoding="ascii") as report_file:
                    text = report_file.read()
            except OSError:
                return None
            return text if "SigCgt:" in text and text.endswith("\n") else None

        text = wait_until(report, "the viewer to report its signals")
        lines = dict(line.split(":", 1) for line in text.splitlines() if ":" in line)
        problems = [f"{name} is {lines.get(name, '').strip()}" for name in ("SigBlk", "SigIgn")
                    if lines.get(name, "").strip() != "0" * 16]
        if lines.get("PPid", "").strip() == str(self.editor.process.pid):
            problems.append("it is a child of the editor")
        if problems:
            raise Failure("the System Information viewer started with " + "; ".join(problems))

    def question_without_window_manager(self):
        """The save question on a display without a window manager: only Yes or No answers it there too."""
        step("without a window manager: zunk, a ROM, a level, one painted cell")
        home = os.path.join(self.home, "bare")
        os.makedirs(os.path.join(home, "roms"))
        rom = SyntheticRom(self.args.seed + 2, self.rom.level)
        path = os.path.join(home, "roms", "bare.nes")
        with open(path, "wb") as rom_file:
            rom_file.write(rom.data)
        self.bare_session = XSession(home, window_manager=False)
        self.bare_session.start()
        process = self.bare_session.spawn_program("zunk", [self.args.program], cwd=home)
        editor = EditorWindow(self.bare_session, process, self.images)
        editor.find()
        self.open_rom(path, editor)
        self.load(rom.level, editor)
        cell = self.click_cell
        code = (rom.code(cell) + 8) % 16
        editor.click_palette(code)
        column, row = cell % COLUMNS, cell // COLUMNS
        editor.click_at(*editor.view_point(16 * column + 7, 16 * row + 9))
        editor.rest_pointer()
        x, y = editor.cell_origin(column, row)
        image = self.images.plain(code)
        self.expect(f"cell ({column}, {row}) painted", lambda shot: [] if shot.matches(x, y, image) else
                    [f"it shows {self.images.identify(shot.region(x, y, 16, 16))}"], editor=editor)
        step('File / "Close ROM": Escape and the close message do nothing, then Yes')
        editor.choose_file_menu("Close ROM")
        question = editor.wait_for_dialog('the question "Save Before Closing ?"', caption=QUESTION_CAPTION)
        self.expect_question_stays(editor, question)
        editor.press_key("Return", question)
        editor.wait_gone(question, "the save question to close")
        painted = rom.copy()
        painted.set_code(cell, code)
        self.expect_rom(painted, "after Yes to the save question", path=path, original=rom)
        editor.choose_file_menu("Exit")
        exit_code = wait_until(lambda: process.poll() is not None and (process.returncode,),
                               "zunk to end after Exit", timeout=20)[0]
        if exit_code != 0:
            raise Failure(f"zunk ended with exit code {exit_code} after Exit")

    def close(self):
        """Stops everything started on both displays."""
        if self.bare_session:
            self.bare_session.close()
        self.session.close()

    def close_with_about_open(self):
        """Closing the main window leaves an open About dialog, and the program, running: on the screen,
        where the user sees it, until the dialog is closed too."""
        step("start zunk again, \"About\", then close the main window with its close key")
        process = self.session.spawn_program("zunk-again", [self.args.program], cwd=self.home)
        self.editor = EditorWindow(self.session, process, self.images)
        self.editor.find()
        self.editor.choose_about()
        about = self.editor.wait_for_dialog("the About dialog to open with the focus", caption=ABOUT_CAPTION)
        self.editor.click_at(*self.editor.screen_point(*RESTING_PLACE))
        self.editor.press_key("alt+F4")  # the window manager's close, as its close button sends it
        self.editor.wait_gone(self.editor.window, "the main window to close")
        time.sleep(0.5)
        if process.poll() is not None:
            raise Failure(f"zunk ended (exit code {process.returncode}) while its About dialog was open")
        if not self.session.is_viewable(about):
            raise Failure("zunk runs on with its About dialog off the screen")
        self.expect_on_screen(about, "the About dialog still on the screen")
        self.session.xdotool("windowactivate", about)
        self.editor.press_key("Escape", about)
        code = wait_until(lambda: process.poll() is not None and (process.returncode,),
                          "zunk to end once its About dialog is closed", timeout=20)[0]
        if code != 0:
            raise Failure(f"zunk ended with exit code {code} after its About dialog was closed")

    def about_dialog(self):
        """About under the window manager: no minimise or maximise offered or obeyed, and About again
        brings the one dialog back to the front with the keyboard."""
        step('"About"')
        self.editor.choose_about()
        about = self.editor.wait_for_dialog("the About dialog to open with the focus", caption=ABOUT_CAPTION)
        actions = self.session.property_values(about, "_NET_WM_ALLOWED_ACTIONS")
        problems = [f"the window manager offers {action}" for action in
                    ("_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                     "_NET_WM_ACTION_RESIZE") if action in actions]
        if "_NET_WM_ACTION_CLOSE" not in actions:
            problems.append("the window manager offers no close")
        if problems:
            raise Failure("the About dialog: " + "; ".join(problems))
        self.expect_on_screen(about, "the About dialog on the screen")
        self.system_info(about)

        step("minimise the About dialog, as a title-bar button or a pager would")
        self.session.xdotool("windowminimize", about)
        time.sleep(0.5)  # a refused request has nothing to wait for
        if not self.session.is_viewable(about) or "_NET_WM_STATE_HIDDEN" in self.session.property_values(
                about, "_NET_WM_STATE"):
            raise Failure("the About dialog was minimised")

        step('back to the main window, then "About" again')
        self.editor.click_at(*self.editor.screen_point(*RESTING_PLACE))
        self.editor.wait_active(self.editor.window)
        self.editor.choose_about()
        again = self.editor.wait_for_dialog("the About dialog to come back with the focus", caption=ABOUT_CAPTION)
        if again != about:
            raise Failure(f"About showed a second dialog {again} beside {about}")
        self.expect_on_screen(about, "the About dialog in front of the main window")
        self.editor.press_key("Escape", about)
        self.editor.wait_gone(about, "Escape to close the About dialog")
        self.editor.wait_active(self.editor.window)

    # -- input -----------------------------------------------------------------------------------

    def paint_click(self, cell, code, symbols):
        """Selects code on the palette and clicks once on a cell of the level view."""
        column, row = self.click_on_cell(cell, code)
        shown = self.images.name(self.images.look(symbols)(code))
        self.expect_cells(symbols, what=f"cell ({column}, {row}) painted with {shown}")

    def drag(self):
        """Holds the left button and moves over the view point by point, waiting for each cell to change."""
        x, y = self.drag_points[0]
        self.session.xdotool("mousemove", *self.editor.view_point(x, y))
        self.session.xdotool("mousedown", "1")
        try:
            # A press alone paints nothing; the first move with the button held does.
            for x, y in [(x + 1, y), *self.drag_points[1:]]:
                self.session.xdotool("mousemove", *self.editor.view_point(x, y))
                cell = snapped_cell(x, y)
                self.grid[cell] = DRAG_CODE
                self.wait_cell(cell, self.images.plain(DRAG_CODE), f"the drag to paint at ({x}, {y})")
        finally:
            self.session.xdotool("mouseup", "1")
        self.editor.rest_pointer()

    # -- what must be seen -----------------------------------------------------------------------

    def check_window(self):
        session, window = self.session, self.editor.window
        problems = self.caption_problems(CAPTION)
        visible = session.property_text(window, "_NET_WM_VISIBLE_NAME")
        if visible not in (None, CAPTION):
            problems.append(f"the title bar shows {visible!r}")
        x, y, width, height = self.editor.frame_rect()
        if (width, height) != (OUTER_SIZE, OUTER_SIZE):
            problems.append(f"the window with its frame is {width}x{height}, not {OUTER_SIZE}x{OUTER_SIZE}")
        left, right, top, bottom = (int(v) for v in session.property_values(window, "_NET_FRAME_EXTENTS"))
        _, _, client_width, client_height = session.geometry(window)
        if (client_width + left + right, client_height + top + bottom) != (OUTER_SIZE, OUTER_SIZE):
            problems.append(f"client {client_width}x{client_height} with frame extents {left},{right},{top},{bottom}"
                            f" is not {OUTER_SIZE}x{OUTER_SIZE}")
        # A fixed single border: the window manager offers neither resizing nor maximising.
        actions = session.property_values(window, "_NET_WM_ALLOWED_ACTIONS")
        for action, what in (("RESIZE", "resized"), ("MAXIMIZE_HORZ", "maximised"), ("MAXIMIZE_VERT", "maximised")):
            if f"_NET_WM_ACTION_{action}" in actions:
                problems.append(f"the window can be {what} ({action})")
        for action, what in (("MINIMIZE", "minimised"), ("CLOSE", "closed")):
            if f"_NET_WM_ACTION_{action}" not in actions:
                problems.append(f"the window cannot be {what}")
        centre = ((SCREEN_WIDTH - OUTER_SIZE) // 2, (SCREEN_HEIGHT - OUTER_SIZE) // 2)
        if abs(x - centre[0]) > 1 or abs(y - centre[1]) > 1:
            problems.append(f"the window is at {x},{y}, not centred at {centre[0]},{centre[1]}")
        if problems:
            raise Failure("the main window: " + "; ".join(problems))
        print(f"  window {window}: frame {width}x{height}+{x}+{y}, menu bar {self.editor.menu_height} px")

    def expect_on_screen(self, window, what):
        """Waits until the screen shows the About dialog's etched separator across its client area: a grey
        line at y 163 from x 6 and a white one below it, 2 pixels wide from x 7, as nothing else draws them."""
        x, y, _, _ = self.session.geometry(window)
        lines = [(163, 6, (0x80, 0x80, 0x80)), (164, 7, (0xFF, 0xFF, 0xFF)), (165, 7, (0xFF, 0xFF, 0xFF))]

        def problems(shot):
            return [f"client pixel ({column}, {row}) is #%02X%02X%02X, not #%02X%02X%02X"
                    % (*shot.pixel(x + column, y + row), *colour)
                    for row, start, colour in lines for column in range(start, 378, 37)
                    if shot.pixel(x + column, y + row) != colour]

        self.expect(what, problems)

    def wait_cell(self, cell, image, what):
        x, y = self.editor.cell_origin(cell % COLUMNS, cell // COLUMNS)
        self.expect(what, lambda shot: [] if shot.matches(x, y, image) else
                    [f"cell ({cell % COLUMNS}, {cell // COLUMNS}) shows "
                     f"{self.images.identify(shot.region(x, y, 16, 16))}"])

    def check_caption_fits(self):
        """The "Show Symbols" caption must be whole: nothing of it may reach the box's right edge."""
        shot = grab(self.session)
        x, y, width, height = SHOW_SYMBOLS
        background = shot.pixel(*self.editor.screen_point(x + width + 3, y + height // 2))
        for column in (x + width - 2, x + width - 1):
            for row in range(y, y + height):
                pixel = shot.pixel(*self.editor.screen_point(column, row))
                if sum(abs(a - b) for a, b in zip(pixel, background)) > 60:
                    self.soft_failures.append(
                        f'the caption "Show Symbols" is cut off at the right edge of its {width}-pixel box'
                        f" (text pixel #%02X%02X%02X at client x {column})" % pixel)
                    return

    # -- the ROM file ----------------------------------------------------------------------------

    def painted_rom(self, late):
        """The original ROM with exactly the painted cells changed."""
        rom = self.original.copy()
        for cell in self.drag_cells:
            rom.set_code(cell, DRAG_CODE)
        rom.set_code(self.click_cell, CLICK_CODE)
        if late:
            rom.set_code(self.late_cell, LATE_CODE)
        return rom

    def expect_rom(self, rom, when, settle=False, path=None, original=None):
        """Waits until the file (the ROM unless given) holds exactly rom's bytes; with settle, makes sure it
        stays so for a moment."""
        path = path or self.rom_path
        original = original or (self.original if path == self.rom_path else None)

        def problems():
            with open(path, "rb") as rom_file:
                data = rom_file.read()
            if len(data) != len(rom.data):
                return [f"the file is {len(data)} bytes long, not {len(rom.data)}"]
            found = []
            for offset in (i for i in range(len(data)) if data[i] != rom.data[i]):
                inside = 0 <= offset - rom.base < LEVEL_BYTES
                was = f" (was 0x{original.data[offset]:02X})" if original else ""
                found.append(f"byte {offset}{' (level byte %d)' % (offset - rom.base) if inside else ''} is "
                             f"0x{data[offset]:02X}, expected 0x{rom.data[offset]:02X}{was}")
            return found

        wait_until_none(problems, f"the file {os.path.basename(path)} {when}")
        if settle:
            deadline = time.monotonic() + 0.5
            while time.monotonic() < deadline:
                if problems():
                    raise Failure(f"the file {os.path.basename(path)} changed {when}: " + "; ".join(problems()[:8]))
                time.sleep(0.05)


def step(text):
    print(f"- {text}", flush=True)


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the zunk binary")
    parser.add_argument("--resources", required=True, help="the resources folder with the tile images")
    parser.add_argument("--screenshot", help="where to write a PNG of the window in the symbol look")
    parser.add_argument("--artifacts", help="where to leave a screen dump and the logs when the test fails")
    parser.add_argument("--seed", type=int, default=int(os.environ.get("ZUNK_UI_SEED", "601")),
                        help="seed of the ROM bytes, the level and the painted cells")
    return parser.parse_args()


def on_signal(number, _frame):
    raise Failure(f"stopped by signal {number}")


def on_time_limit(_number, _frame):
    raise Failure(f"the whole run took longer than {TIME_LIMIT} s")


def main():
    args = parse_args()
    missing = missing_tools()
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, on_signal)
    signal.signal(signal.SIGALRM, on_time_limit)
    signal.alarm(TIME_LIMIT)
    if args.artifacts:
        shutil.rmtree(args.artifacts, ignore_errors=True)  # what an earlier failure left
    print(f"seed {args.seed}")
    with tempfile.TemporaryDirectory(prefix="zunk-ui-") as home:
        scenario = Scenario(args, home)
        try:
            scenario.run()
        except Failure as error:
            print(f"FAIL: {error}", file=sys.stderr)
            keep_artifacts(scenario, args.artifacts)
            return 1
        finally:
            signal.alarm(0)
            scenario.close()
    print("PASS")
    return 0


def keep_artifacts(scenario, folder):
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    try:
        if scenario.session.display:
            grab(scenario.session).save_png(os.path.join(folder, "failure-screen.png"))
    except Exception as error:  # noqa: BLE001 - the dump is a help, the failure is already reported
        print(f"(no screen dump: {error})", file=sys.stderr)
    for name in ("zunk", "openbox", "Xvfb"):
        text = scenario.session.log_text(name)
        with open(os.path.join(folder, f"{name}.log"), "w", encoding="utf-8") as log:
            log.write(text)
    print(f"screen dump and logs in {folder}", file=sys.stderr)


if __name__ == "__main__":
    sys.exit(main())
