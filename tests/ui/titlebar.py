"""Captions in title bars, read back from the screen: whether the window manager drew one whole.

A window manager that lacks room for a caption shortens it ("ZUNK...ave ?"). The glyphs it draws for
the whole caption are taken from a window of its own that is wide enough (xmessage); the caption is
whole in another window when the same pixels appear in that window's title bar.
"""

import re

from screen import grab
from xsession import Failure, stop, wait_until

REFERENCE_GEOMETRY = "640x90+40+40"


def frame_title_bar(session, window):
    """(x, y, width, height) on the screen of the title bar the window manager put above window."""
    frame = session.outermost_frame(window)
    x, y, width, _ = session.geometry(frame)
    extents = session.property_values(window, "_NET_FRAME_EXTENTS")
    if len(extents) != 4:
        raise Failure(f"window {window} has no frame extents")
    return x, y, width, int(extents[2])


def _title_bar_of_reference(session, title):
    """The title bar pixels of an xmessage window captioned title, wide enough for any short caption."""
    process = session.spawn_program("xmessage", ["xmessage", "-title", title, "-geometry", REFERENCE_GEOMETRY,
                                                 "-buttons", "", "reference"], cwd=session.home)
    try:
        pattern = "^" + re.escape(title) + "$"

        def framed():
            try:
                found = session.xdotool("search", "--onlyvisible", "--name", pattern).split()
            except Failure:
                return None
            return next((window for window in found
                         if len(session.property_values(window, "_NET_FRAME_EXTENTS")) == 4), None)

        window = wait_until(framed, f'the reference window "{title}" to be framed')
        # Drawn as the active window, as the dialogs it is compared with are; a manager that is
        # slow to focus a new window is asked to.
        session.xdotool("windowactivate", window)
        wait_until(lambda: session.active_window() == window, f'the reference window "{title}" to be active')
        rect = frame_title_bar(session, window)
        # The manager draws the frame after mapping it; two equal grabs in a row mean it is done.
        last = [None]

        def settled():
            picture = grab(session).region(*rect)
            same = last[0] is not None and picture.rgb == last[0].rgb
            last[0] = picture
            return same and picture

        return wait_until(settled, f'the title bar of "{title}" to be drawn', interval=0.1)
    finally:
        stop(process)


class CaptionGlyphs:
    """The pixels the window manager draws for a caption in an active window's title bar."""

    def __init__(self, session, caption):
        with_caption = _title_bar_of_reference(session, caption)
        with_dot = _title_bar_of_reference(session, ".")
        columns = [x for x in range(with_caption.width)
                   if any(with_caption.pixel(x, y) != with_dot.pixel(x, y) for y in range(with_caption.height))]
        if not columns:
            raise Failure(f'the window manager drew no caption "{caption}" in a wide window')
        self.caption = caption
        self.picture = with_caption.region(columns[0], 0, columns[-1] - columns[0] + 1, with_caption.height)

    def found_in(self, shot, title_bar):
        """Whether the title bar rectangle of the screen picture shot holds these glyphs anywhere along it."""
        x, y, width, height = title_bar
        if height != self.picture.height:
            return False
        bar = shot.region(x, y, width, height)
        row_bytes = self.picture.width * 3
        first = self.picture.rgb[:row_bytes]
        for left in range(0, width - self.picture.width + 1):
            at = left * 3
            if bar.rgb[at:at + row_bytes] == first and bar.region(left, 0, self.picture.width, height).rgb == \
                    self.picture.rgb:
                return True
        return False
