"""What is on the screen, read back with ImageMagick, and the tile images it is compared with."""

import os
import subprocess

from xsession import SCREEN_HEIGHT, SCREEN_WIDTH, Failure


class Picture:
    """An RGB picture, 3 bytes a pixel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        if len(rgb) != width * height * 3:
            raise Failure(f"expected {width}x{height} RGB pixels, got {len(rgb)} bytes")
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        """(r, g, b) at x, y."""
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def region(self, x, y, width, height):
        """The pixels of a rectangle as a Picture of its own."""
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise Failure(f"rectangle {width}x{height}+{x}+{y} lies outside the screen")
        rows = [self.rgb[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
                for row in range(height)]
        return Picture(width, height, b"".join(rows))

    def matches(self, x, y, image):
        """Whether the rectangle at x, y holds exactly the pixels of image."""
        return self.region(x, y, image.width, image.height).rgb == image.rgb

    def save_png(self, path, crop=None):
        """Writes the picture, or the rectangle crop = (x, y, w, h) of it, as a PNG file."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        argv = ["convert", "-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-"]
        if crop:
            x, y, w, h = crop
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        subprocess.run(argv + ["png:" + path], input=self.rgb, check=True, timeout=30, capture_output=True)


def grab(session):
    """The whole screen of the session's display as it is now."""
    rgb = session.tool(["import", "-window", "root", "-depth", "8", "rgb:-"], timeout=20)
    return Picture(SCREEN_WIDTH, SCREEN_HEIGHT, rgb)


def load_image(path):
    """An image file (the XPM tile images) as a Picture, read by ImageMagick."""
    size = subprocess.run(["convert", path, "-format", "%w %h", "info:"], check=True, timeout=30,
                          capture_output=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, timeout=30,
                         capture_output=True).stdout
    return Picture(width, height, rgb)


class TileImages:
    """The 16 x 16 images of the two looks, as the program's resources hold them."""

    PLAIN_BLOCK_CODES = (0, 7, 8)

    def __init__(self, resources):
        self.block = load_image(os.path.join(resources, "tiles", "block.xpm"))
        self.empty = load_image(os.path.join(resources, "tiles", "empty.xpm"))
        self.symbols = [load_image(os.path.join(resources, "symbols", f"symbol{k + 1:02d}.xpm")) for k in range(16)]
        for image in [self.block, self.empty, *self.symbols]:
            if (image.width, image.height) != (16, 16):
                raise Failure("a tile image is not 16 x 16 pixels")

    def plain(self, code):
        """The plain look of a tile code: the block for codes 0, 7 and 8, black for the rest."""
        return self.block if code in self.PLAIN_BLOCK_CODES else self.empty

    def symbol(self, code):
        """The symbol look of a tile code."""
        return self.symbols[code]

    def look(self, symbols):
        """The function from tile code to image for one look."""
        return self.symbol if symbols else self.plain

    def name(self, image):
        """A short name of one of the tile images, for messages."""
        if image is self.block:
            return "block"
        if image is self.empty:
            return "black"
        for code, symbol in enumerate(self.symbols):
            if image is symbol:
                return f"symbol {code + 1}"
        return "an unknown picture"

    def identify(self, picture):
        """Names the tile image that picture shows, or describes it when it is none of them."""
        for image in [self.block, self.empty, *self.symbols]:
            if picture.rgb == image.rgb:
                return self.name(image)
        return "none of the tile images (top-left pixel #%02X%02X%02X)" % picture.pixel(0, 0)
