"""What the editor's main window must show, read back from the screen: the palette, the preview, the
level's cells and the buttons' states. The real-window tests on Linux and under Wine wait for the same
pictures, so they mix this into their scenarios, which give it `editor`, `images` and `grid` (the codes
the level view should show)."""

from editorwindow import COLUMNS, LOAD_BUTTON, SAVE_BUTTON
from screen import grab
from xsession import wait_until_none


class ScreenChecks:
    def expect(self, what, problems_in, timeout=20.0, editor=None):
        """Polls the screen until problems_in(shot) finds nothing; fails with its last findings."""
        editor = editor or self.editor

        def problems():
            editor.check_running()
            return problems_in(grab(editor.session))

        wait_until_none(problems, what, timeout=timeout, interval=0.05)

    def click_on_cell(self, cell, code):
        """Selects code on the palette and clicks once on a cell of the level view, which the grid then
        expects to show it; returns the cell's column and row."""
        self.editor.click_palette(code)
        column, row = cell % COLUMNS, cell // COLUMNS
        self.editor.click_at(*self.editor.view_point(16 * column + 7, 16 * row + 9))
        self.editor.rest_pointer()
        self.grid[cell] = code
        return column, row

    def caption_problems(self, caption):
        """What the window manager reads of the main window's title, where it is not the caption."""
        problems = []
        for name in ("_NET_WM_NAME", "WM_NAME"):
            found = self.editor.session.property_text(self.editor.window, name)
            if found != caption:
                problems.append(f"{name} is {found!r}, not {caption!r}")
        return problems

    def expect_buttons(self, load, save, when):
        def problems(shot):
            found = []
            for name, rect, enabled in (("Load", LOAD_BUTTON, load), ("Save", SAVE_BUTTON, save)):
                if self.editor.caption_is_dark(shot, rect) != enabled:
                    found.append(f'"{name}" looks {"disabled" if enabled else "enabled"}')
            return found

        self.expect(f'"Load" {"enabled" if load else "disabled"} and "Save" {"enabled" if save else "disabled"}'
                    f" {when}", problems)

    def expect_palette(self, symbols):
        look = self.images.look(symbols)

        def problems(shot):
            found = []
            for code in range(16):
                x, y = self.editor.palette_origin(code)
                if not shot.matches(x, y, look(code)):
                    found.append(f"entry {code} shows {self.images.identify(shot.region(x, y, 16, 16))},"
                                 f" not {self.images.name(look(code))}")
            return found

        self.expect(f"the palette in the {'symbol' if symbols else 'plain'} look", problems)

    def expect_preview(self, image, what):
        def problems(shot):
            x, y = self.editor.preview_origin()
            if shot.matches(x, y, image):
                return []
            return [f"the preview shows {self.images.identify(shot.region(x, y, 16, 16))}"]

        self.expect(f"the preview to show {self.images.name(image)} ({what})", problems)

    def expect_cells(self, symbols, what):
        look = self.images.look(symbols)

        def problems(shot):
            found = []
            for cell, code in enumerate(self.grid):
                x, y = self.editor.cell_origin(cell % COLUMNS, cell // COLUMNS)
                if not shot.matches(x, y, look(code)):
                    found.append(f"cell ({cell % COLUMNS}, {cell // COLUMNS}) of code {code} shows "
                                 f"{self.images.identify(shot.region(x, y, 16, 16))}")
            return found

        self.expect(what, problems)
