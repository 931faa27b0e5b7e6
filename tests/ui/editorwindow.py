"""The ZUNK main window as seen from outside: where its controls are and how a hand reaches them."""

from screen import grab
from xsession import Failure, wait_until

CAPTION = "ZUNK v0.601\u00df by Varnik"
OUTER_SIZE = 500

# Places in the window's client area below the menu bar (pixels), as the window is laid out.
LEVEL_VIEW = (8, 8)
BORDER = 2
CELL = 16
COLUMNS = 28
ROWS = 24
PALETTE = (464, 8)
PALETTE_STEP = 20
PREVIEW = (144, 400)
SHOW_SYMBOLS = (184, 400, 73, 25)
LEVEL_TEXT = (264, 400, 57, 25)
LOAD_BUTTON = (328, 400, 57, 25)
SAVE_BUTTON = (392, 400, 57, 25)
# A spot with no control and no tooltip, where the pointer rests while the screen is read.
RESTING_PLACE = (475, 360)

FILE_MENU_ITEMS = ("Open ROM", "Close ROM", "Save ROM", "Exit")
# "About" is a command on the menu bar itself, right of "File": the middle of its caption.
ABOUT_ON_BAR_X = 62


class EditorWindow:
    """The main window of a running zunk process on an XSession."""

    def __init__(self, session, process, images):
        self.session = session
        self.process = process
        self.images = images
        self.window = None
        self.client = None  # client area origin on the screen
        self.menu_height = None

    # -- finding the window ----------------------------------------------------------------------

    def find(self):
        """Waits for the main window by its caption, then for its palette to be drawn."""
        def by_caption():
            self.check_running()
            try:
                found = self.session.xdotool("search", "--onlyvisible", "--name", "^ZUNK v0\\.601")
            except Failure:
                return None
            for window in found.split():
                if self.session.property_text(window, "_NET_WM_NAME") == CAPTION:
                    return window
            return None

        self.window = wait_until(by_caption, f'a window captioned "{CAPTION}"')
        wait_until(lambda: self._frame_settled(), "the window manager to frame the window")
        x, y, _, _ = self.session.geometry(self.window)
        self.client = (x, y)
        self.menu_height = wait_until(self._measure_menu_height, "palette entry 0 to show the block image")

    def _frame_settled(self):
        if not self.session.window_manager:
            return self.session.geometry(self.window)[2:] == (OUTER_SIZE, OUTER_SIZE)  # no frame
        extents = self.session.property_values(self.window, "_NET_FRAME_EXTENTS")
        if len(extents) != 4:
            return False
        left, right, top, bottom = (int(value) for value in extents)
        _, _, width, height = self.session.geometry(self.window)
        return width + left + right == OUTER_SIZE and height + top + bottom == OUTER_SIZE

    def _measure_menu_height(self):
        """The menu bar's height: palette entry 0 shows the block image 2 pixels inside its border, so
        the row where that image starts, less the entry's own place, is where the client controls begin."""
        shot = grab(self.session)
        x = self.client[0] + PALETTE[0] + BORDER
        for menu in range(0, 80):
            y = self.client[1] + menu + PALETTE[1] + BORDER
            if shot.matches(x, y, self.images.block):
                return menu if menu > 0 else None
        return None

    def check_running(self):
        """Fails at once when the program has ended on its own."""
        code = self.process.poll()
        if code is not None:
            raise Failure(f"zunk ended unexpectedly with exit code {code}:\n"
                          + self.session.log_text("zunk"))

    # -- coordinates -----------------------------------------------------------------------------

    def screen_point(self, x, y):
        """A point of the client area below the menu bar, on the screen."""
        return (self.client[0] + x, self.client[1] + self.menu_height + y)

    def cell_origin(self, column, row):
        """The top-left screen pixel of a level cell."""
        return self.screen_point(LEVEL_VIEW[0] + BORDER + CELL * column, LEVEL_VIEW[1] + BORDER + CELL * row)

    def view_point(self, x, y):
        """A screen point given in the level view's drawing-area coordinates."""
        return self.screen_point(LEVEL_VIEW[0] + BORDER + x, LEVEL_VIEW[1] + BORDER + y)

    def palette_origin(self, code):
        """The top-left screen pixel of palette entry code's drawing area."""
        return self.screen_point(PALETTE[0] + BORDER, PALETTE[1] + PALETTE_STEP * code + BORDER)

    def preview_origin(self):
        """The top-left screen pixel of the selection preview's drawing area."""
        return self.screen_point(PREVIEW[0] + BORDER, PREVIEW[1] + BORDER)

    def frame_rect(self):
        """(x, y, w, h) of the window with its frame on the screen."""
        return self.session.geometry(self.session.outermost_frame(self.window))

    # -- input -----------------------------------------------------------------------------------

    def click_at(self, x, y):
        """Moves the pointer to a screen point and clicks the left button there."""
        self.check_running()
        self.session.xdotool("mousemove", x, y, "click", "1")

    def click_control(self, rect):
        """Clicks the middle of a control given as (x, y, w, h) in client coordinates."""
        x, y, w, h = rect
        self.click_at(*self.screen_point(x + w // 2, y + h // 2))

    def click_palette(self, code):
        """Clicks palette entry code, then takes the pointer away so no tooltip covers the palette."""
        x, y = self.palette_origin(code)
        self.click_at(x + 8, y + 8)
        self.rest_pointer()

    def rest_pointer(self):
        """Puts the pointer where it covers nothing and shows no tooltip."""
        self.session.xdotool("mousemove", *self.screen_point(*RESTING_PLACE))

    def type_text(self, text, window=None):
        """Types text on the keyboard into a window (the main window unless given), once it has the focus."""
        self.wait_active(window or self.window)
        self.session.xdotool("type", "--delay", "20", text)

    def press_key(self, key, window=None):
        """Presses and releases one key in a window (the main window unless given), once it has the focus."""
        self.wait_active(window or self.window)
        self.session.xdotool("key", key)

    def wait_active(self, window):
        """Waits until the window manager has given a window the keyboard, as after a dialog closes. Without a
        window manager nobody gives it, so the test does, as a person's click into the window would."""
        def active():
            self.check_running()
            self._focus_without_window_manager(window)
            return self.session.active_window() == window

        wait_until(active, f"window {window} to have the keyboard focus")

    def choose_file_menu(self, item):
        """Clicks File on the menu bar, waits for its menu and clicks the item by its text."""
        index = FILE_MENU_ITEMS.index(item)
        self.click_at(*self.screen_point(20, -self.menu_height // 2))
        try:
            popup = wait_until(lambda: self._popup_menu(), "the File menu to open", timeout=8)
        except Failure:
            # On a heavily loaded machine a click can be lost; a second one opens the menu.
            self.click_at(*self.screen_point(20, -self.menu_height // 2))
            popup = wait_until(lambda: self._popup_menu(), "the File menu to open")
        x, y, width, height = self.session.geometry(popup)
        self.click_at(x + width // 2, y + (2 * index + 1) * height // (2 * len(FILE_MENU_ITEMS)))
        wait_until(lambda: not self.session.is_viewable(popup), f'the File menu to close after "{item}"')

    def choose_about(self):
        """Clicks "About" on the menu bar."""
        self.click_at(*self.screen_point(ABOUT_ON_BAR_X, -self.menu_height // 2))

    def _popup_menu(self):
        """The menu that drops down from the menu bar: a window of the program beside the window manager,
        hanging from the bottom of the menu bar (Qt does not always mark a menu's type)."""
        self.check_running()
        for window in self.session.visible_windows(self.process.pid):
            if window == self.window or not self.session.is_override_redirect(window):
                continue
            if "_NET_WM_WINDOW_TYPE_TOOLTIP" in self.session.window_types(window):
                continue
            _, y, _, _ = self.session.geometry(window)
            if abs(y - (self.client[1] + self.menu_height)) <= 4:
                return window
        return None

    def wait_for_dialog(self, what, caption=None):
        """Waits for a dialog of the program over the main window to be shown and to have the focus."""
        def shown():
            self.check_running()
            for window in self.session.visible_windows(self.process.pid):
                if window == self.window:
                    continue
                if "_NET_WM_WINDOW_TYPE_DIALOG" not in self.session.window_types(window):
                    continue
                if caption is not None and self.session.property_text(window, "_NET_WM_NAME") != caption:
                    continue
                self._focus_without_window_manager(window)
                if self.session.active_window() == window:
                    return window
            return None

        return wait_until(shown, what)

    def _focus_without_window_manager(self, window):
        if not self.session.window_manager and self.session.active_window() != window:
            self.session.tool_ok(["xdotool", "windowfocus", str(window)])

    def visible_dialogs(self):
        """The program's dialogs on the screen."""
        return [window for window in self.session.visible_windows(self.process.pid)
                if window != self.window and "_NET_WM_WINDOW_TYPE_DIALOG" in self.session.window_types(window)]

    def wait_gone(self, window, what):
        """Waits until a window is no longer on the screen."""
        wait_until(lambda: not self.session.is_viewable(window), what)

    def caption_is_dark(self, shot, rect):
        """Whether a button's caption is drawn in black, as on an enabled button (a disabled one is grey)."""
        x, y, width, height = rect
        left, top = self.screen_point(x, y)
        return any(max(shot.pixel(left + dx, top + dy)) < 0x50
                   for dx in range(6, width - 6) for dy in range(5, height - 5))

    def has_focus_frame(self, shot, rect):
        """Whether a text box shows the highlighted border of the keyboard focus (blue, not grey)."""
        x, y, width, _ = rect
        red, _, blue = shot.pixel(*self.screen_point(x + width // 2, y))
        return blue - red > 50

    def click_text_box(self, rect):
        """Clicks into a text box and waits until it shows that it has the focus."""
        self.click_control(rect)
        try:
            wait_until(lambda: self.has_focus_frame(grab(self.session), rect), "the text box to take the focus",
                       timeout=8)
        except Failure:
            # On a heavily loaded machine a click can be lost; a second one takes the focus.
            self.click_control(rect)
            wait_until(lambda: self.has_focus_frame(grab(self.session), rect), "the text box to take the focus")

    def wait_no_tooltip(self):
        """Waits until no tooltip of the program is on the screen."""
        def none_shown():
            self.check_running()
            return not any("_NET_WM_WINDOW_TYPE_TOOLTIP" in self.session.window_types(window)
                           for window in self.session.visible_windows(self.process.pid))

        wait_until(none_shown, "the tooltips to go away")
