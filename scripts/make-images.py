#!/usr/bin/env python3
"""Draws ZUNK's tile images and icons and writes them into resources/.

The tiles and the icons are drawn here from a few shapes (rectangles, triangles,
small pixel masks) so that a change to the artwork is a change to this file, not
to hand-edited pixels. Output:

  resources/tiles/block.xpm, resources/tiles/empty.xpm   plain look, 16 x 16
  resources/symbols/symbol01.xpm .. symbol16.xpm          symbol look, 16 x 16
  resources/icons/zunk.xpm, zunk.png, zunk-128.png        window icon
  resources/icons/zunk-16/24/48/64/256.png                 the icon's other sizes for Windows
  resources/icons/about.xpm                               About dialog icon

Usage: scripts/make-images.py [--check] [--preview FILE.png]
  --check   writes nothing; exits 1 and names each file of resources/ that differs
            from what this script draws (a test runs it, so the two cannot drift apart).
  --preview also writes the images enlarged (tiles there, icons in FILE-icons.png),
            for a look by eye.

Standard library only; run it again after changing a drawing and commit the output.
"""

import argparse
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
RES = ROOT / "resources"

BLACK = "#000000"
TRANSPARENT = None

# Block image greens.
BLOCK_LIGHT, BLOCK_FACE, BLOCK_RING = "#B8F8B8", "#00AB00", "#006B00"
# The symbol-look block uses slightly different greens and a grey frame.
SYM_LIGHT, SYM_FACE, SYM_RING = "#BDFBBD", "#00AA00", "#006900"
SYM_FRAME = "#424142"
ARROW_YELLOW = "#FFFF00"
LETTER_I_YELLOW = "#F0FF00"
LETTER_T_YELLOW = "#F6FF00"


class Canvas:
    """A width x height grid of colours ("#RRGGBB" or None for transparent)."""

    def __init__(self, width, height, fill=BLACK):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

    def copy(self):
        c = Canvas(self.width, self.height)
        c.px = [row[:] for row in self.px]
        return c

    def set(self, x, y, colour):
        # Drawing past an edge is clipped, so shapes may be moved freely.
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def rect(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.set(xx, yy, colour)

    def mask(self, x, y, rows, colours):
        """Paints a pixel mask: each character of rows maps through colours; '.' is left alone."""
        for dy, line in enumerate(rows):
            for dx, ch in enumerate(line):
                if ch != ".":
                    self.set(x + dx, y + dy, colours[ch])

    def flipped_v(self):
        c = self.copy()
        c.px.reverse()
        return c

    def flipped_h(self):
        c = self.copy()
        for row in c.px:
            row.reverse()
        return c

    def transposed(self):
        c = Canvas(self.height, self.width)
        c.px = [[self.px[x][y] for x in range(self.width)] for y in range(self.height)]
        return c

    def colours(self):
        """The colours used, in order of first appearance."""
        seen = []
        for row in self.px:
            for colour in row:
                if colour not in seen:
                    seen.append(colour)
        return seen


# --- Shapes -----------------------------------------------------------------------------

def draw_block(c, ox, oy, light, face, ring, step=2):
    """The bevelled block on a grid of 8 x 8 steps: face 7 x 7 steps, shadow in step 8."""
    def cells(sx, sy, sw, sh, colour):
        c.rect(ox + sx * step, oy + sy * step, sw * step, sh * step, colour)

    cells(0, 0, 7, 7, face)
    cells(7, 0, 1, 8, BLACK)            # shadow along the right edge
    cells(0, 7, 8, 1, BLACK)            # shadow along the bottom edge
    cells(0, 0, 1, 1, light)            # highlight in the top-left corner
    cells(1, 1, 5, 1, ring)             # square ring one step inside the face
    cells(1, 5, 5, 1, ring)
    cells(1, 1, 1, 5, ring)
    cells(5, 1, 1, 5, ring)
    cells(4, 3, 1, 2, BLACK)            # shading in the ring's lower-right inner corner
    cells(3, 4, 1, 1, BLACK)


def arrow_up(colour, head_rows=6, shaft_width=5, height=14, centre=7, top=1):
    """An arrow pointing up: a triangle 2*head_rows-1 wide over a shaft."""
    c = Canvas(16, 16)
    for r in range(head_rows):
        c.rect(centre - r, top + r, 2 * r + 1, 1, colour)
    half = shaft_width // 2
    c.rect(centre - half, top + head_rows, shaft_width, height - head_rows, colour)
    return c


QUESTION_MARK = [
    "....YYYYYYY.....",
    "...YYYYYYYYY....",
    "...YYYYYYYYYY...",
    "...YYY....YYY...",
    "..........YYY...",
    ".........YYYY...",
    "........YYYY....",
    ".......YYYY.....",
    "......YYYY......",
    "......YYY.......",
    "................",
    "......YYY.......",
    "......YYY.......",
    "......YYY.......",
]

LETTER_I = [  # 4 x 10
    "IIII",
    "IIII",
    ".II.",
    ".II.",
    ".II.",
    ".II.",
    ".II.",
    ".II.",
    "IIII",
    "IIII",
]

SMALL_ARROW_UP = [  # 5 x 10, beside the I on the code 8 block
    "..A..",
    ".AAA.",
    "AAAAA",
    ".AAA.",
    ".AAA.",
    ".AAA.",
    ".AAA.",
    ".AAA.",
    ".AAA.",
    ".AAA.",
]


# --- The 18 tile images ---------------------------------------------------------------------

def block_image():
    c = Canvas(16, 16)
    draw_block(c, 0, 0, BLOCK_LIGHT, BLOCK_FACE, BLOCK_RING)
    return c


def empty_image():
    return Canvas(16, 16)


def symbol_block():
    """Code 0: the block one pixel right and down, framed in grey at the top and left."""
    c = Canvas(16, 16)
    draw_block(c, 1, 1, SYM_LIGHT, SYM_FACE, SYM_RING)
    c.rect(0, 0, 16, 1, SYM_FRAME)
    c.rect(0, 0, 1, 16, SYM_FRAME)
    return c


def symbol_question():
    c = Canvas(16, 16)
    c.mask(0, 1, QUESTION_MARK, {"Y": ARROW_YELLOW})
    return c


def symbol_block_i():
    c = symbol_block()
    c.mask(9, 3, LETTER_I, {"I": LETTER_I_YELLOW})
    return c


def symbol_block_arrow_i():
    c = symbol_block_i()
    c.mask(3, 3, SMALL_ARROW_UP, {"A": LETTER_I_YELLOW})
    return c


def symbol_t():
    c = Canvas(16, 16)
    c.rect(3, 2, 10, 2, LETTER_T_YELLOW)    # bar
    c.rect(7, 4, 2, 10, LETTER_T_YELLOW)    # stem
    return c


def symbol_x(size=12, origin=2):
    c = Canvas(16, 16)
    for i in range(size):
        for d in (-1, 0, 1):               # 3 px across the stroke
            j = i + d
            if 0 <= j < size:
                c.set(origin + j, origin + i, LETTER_T_YELLOW)
                c.set(origin + size - 1 - j, origin + i, LETTER_T_YELLOW)
    return c


def symbols():
    """The 16 symbol images in list order; shared pictures are the same object."""
    up = arrow_up(ARROW_YELLOW)
    down = up.flipped_v()
    left = up.transposed()
    right = left.flipped_h()
    question = symbol_question()
    return [
        symbol_block(),          # 1  code 0
        up,                      # 2  code 1
        down,                    # 3  code 2
        right,                   # 4  code 3
        left,                    # 5  code 4
        up,                      # 6  code 5
        question,                # 7  code 6
        symbol_block_i(),        # 8  code 7
        symbol_block_arrow_i(),  # 9  code 8
        symbol_t(),              # 10 code 9
        symbol_x(),              # 11 code 10
        right,                   # 12 code 11
        left,                    # 13 code 12
        question,                # 14 code 13
        question,                # 15 code 14
        question,                # 16 code 15
    ]


# --- Icons ----------------------------------------------------------------------------------

def window_icon():
    """A large bevelled block with a drop shadow and a yellow arrow, like the tiles."""
    c = Canvas(32, 32, TRANSPARENT)
    dark, face, mid, light = "#005000", "#00AB00", "#008A00", "#B8F8B8"
    c.rect(4, 4, 28, 28, BLACK)                    # drop shadow
    c.rect(0, 0, 28, 28, face)
    # Bevel: light top and left, dark bottom and right, 3 px deep.
    for i in range(3):
        c.rect(i, i, 28 - 2 * i, 1, light if i < 2 else "#6ADA6A")
        c.rect(i, i, 1, 28 - 2 * i, light if i < 2 else "#6ADA6A")
        c.rect(i, 27 - i, 28 - 2 * i, 1, dark if i < 2 else mid)
        c.rect(27 - i, i, 1, 28 - 2 * i, dark if i < 2 else mid)
    # Dark ring around the centre, as on the tile.
    c.rect(5, 5, 18, 2, BLOCK_RING)
    c.rect(5, 21, 18, 2, BLOCK_RING)
    c.rect(5, 5, 2, 18, BLOCK_RING)
    c.rect(21, 5, 2, 18, BLOCK_RING)
    # A yellow arrow pointing up, outlined in black, inside the ring.
    outline = [
        "....KK....",
        "...KYYK...",
        "..KYYYYK..",
        ".KYYYYYYK.",
        "KYYYYYYYYK",
        "KKKYYYYKKK",
        "..KYYYYK..",
        "..KYYYYK..",
        "..KYYYYK..",
        "..KYYYYK..",
        "..KYYYYK..",
        "..KKKKKK..",
    ]
    c.mask(9, 8, outline, {"K": BLACK, "Y": ARROW_YELLOW})
    return c


# The classic 16-colour palette, which the About icon keeps to.
VGA = {
    "white": "#FFFFFF", "silver": "#C0C0C0", "grey": "#808080", "black": BLACK,
    "cyan": "#00FFFF", "purple": "#800080",
    "green": "#00FF00", "darkgreen": "#008000", "yellow": "#FFFF00", "olive": "#808000",
}


def about_icon():
    """A white box-shaped building with a cyan top and a purple door, two slabs above."""
    c = Canvas(32, 32, TRANSPARENT)
    v = VGA
    # Green slab, upper left, with a darker underside and end.
    c.mask(3, 3, [
        "..GGGGGGGGGGGG.",
        ".GGGGGGGGGGGGDD",
        "GGGGGGGGGGGGDDD",
        "DDDDDDDDDDDDDD.",
    ], {"G": v["green"], "D": v["darkgreen"]})
    # Yellow slab, further right and lower.
    c.mask(14, 9, [
        "..YYYYYYYYYYYY.",
        ".YYYYYYYYYYYYOO",
        "YYYYYYYYYYYYOOO",
        "OOOOOOOOOOOOOO.",
    ], {"Y": v["yellow"], "O": v["olive"]})
    # The building: cyan top in perspective, white front, silver side, black outline.
    c.mask(4, 16, [
        "...KKKKKKKKKKKKKKKKKKKK.",
        "..KCCCCCCCCCCCCCCCCCCKK.",
        ".KCCCCCCCCCCCCCCCCCCKSK.",
        "KKKKKKKKKKKKKKKKKKKKSSK.",
        "KWWWWWWWWWWWWWWWWWWKSSK.",
        "KWWWWWWWWWWWWWWWWWWKSSK.",
        "KWWWWWWWPPPPWWWWWWWKSSK.",
        "KWWWWWWPPPPPPWWWWWWKSSK.",
        "KWWWWWWPPPPPPWWWWWWKSSK.",
        "KWWWWWWPPPPPPWWWWWWKSSK.",
        "KWWWWWWPPPPPSWWWWWWKSSK.",
        "KWWWWWWPPPPPPWWWWWWKSSK.",
        "KWWWWWWPPPPPPWWWWWWKSK..",
        "KWWWWWWPPPPPPWWWWWWKK...",
        "KKKKKKKKKKKKKKKKKKKK....",
    ], {"K": v["black"], "C": v["cyan"], "W": v["white"], "S": v["silver"],
        "P": v["purple"]})
    return c


# --- Writers --------------------------------------------------------------------------------

# Pixel keys: ' ' transparent, '.' black, then letters in order of first use.
KEY_CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#+@$%&*=-:;<>,"


def xpm_text(canvas, name):
    keys, spare = {}, iter(KEY_CHARS)
    for colour in canvas.colours():
        if colour is None:
            keys[colour] = " "
        elif colour == BLACK:
            keys[colour] = "."
        else:
            keys[colour] = next(spare)
    lines = [f"{canvas.width} {canvas.height} {len(keys)} 1"]
    lines += [f"{k} c {'None' if colour is None else colour}" for colour, k in keys.items()]
    lines += ["".join(keys[colour] for colour in row) for row in canvas.px]
    body = ",\n".join(f'"{line}"' for line in lines)
    return f"/* XPM */\nstatic const char *const {name}[] = {{\n{body}\n}};\n"


def png_bytes(canvas, scale=1):
    """An 8-bit RGBA PNG, each pixel repeated scale x scale times."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    def rgba(colour):
        if colour is None:
            return b"\0\0\0\0"
        return bytes.fromhex(colour[1:]) + b"\xff"

    raw = bytearray()
    for row in canvas.px:
        line = b"".join(rgba(colour) * scale for colour in row)
        for _ in range(scale):
            raw += b"\0" + line            # filter type 0 (none) on every line
    w, h = canvas.width * scale, canvas.height * scale
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def averaged(canvas, scale, block):
    """The canvas enlarged scale times, then each block x block square averaged into one pixel
    (colours weighted by their opacity): an icon size that is no whole multiple of 32 pixels."""
    w, h = canvas.width * scale // block, canvas.height * scale // block
    out = []
    for y in range(h):
        row = []
        for x in range(w):
            r = g = b = a = 0
            for sy in range(block):
                for sx in range(block):
                    colour = canvas.px[(y * block + sy) // scale][(x * block + sx) // scale]
                    if colour is not None:
                        cr, cg, cb = bytes.fromhex(colour[1:])
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            n = block * block
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
        out.append(row)
    return out


def png_rgba_bytes(rows):
    """An 8-bit RGBA PNG of rows of (r, g, b, a) pixels."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = bytearray()
    for row in rows:
        raw += b"\0" + b"".join(bytes(p) for p in row)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def preview_sheet(images, per_row=6, scale=8, gap=6, backdrop="#5080A0"):
    """The images enlarged in a grid, on a blue-grey backdrop that shows transparency."""
    cell = max(max(img.width, img.height) for img in images) * scale + gap
    rows = (len(images) + per_row - 1) // per_row
    sheet = Canvas(per_row * cell + gap, rows * cell + gap, backdrop)
    for n, img in enumerate(images):
        x0, y0 = gap + (n % per_row) * cell, gap + (n // per_row) * cell
        for y in range(img.height * scale):
            for x in range(img.width * scale):
                colour = img.px[y // scale][x // scale]
                if colour is not None:
                    sheet.px[y0 + y][x0 + x] = colour
    return sheet


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    mode = "w" if isinstance(data, str) else "wb"
    with open(path, mode, newline="\n" if mode == "w" else None) as f:
        f.write(data)
    print(f"wrote {path.relative_to(ROOT)}")


def outputs():
    """Every file this script draws, as (path, text or bytes)."""
    block, empty, syms = block_image(), empty_image(), symbols()
    zunk, about = window_icon(), about_icon()
    files = [(RES / "tiles" / "block.xpm", xpm_text(block, "block_xpm")),
             (RES / "tiles" / "empty.xpm", xpm_text(empty, "empty_xpm"))]
    for n, img in enumerate(syms, start=1):
        files.append((RES / "symbols" / f"symbol{n:02d}.xpm", xpm_text(img, f"symbol{n:02d}_xpm")))
    files += [(RES / "icons" / "zunk.xpm", xpm_text(zunk, "zunk_xpm")),
              (RES / "icons" / "about.xpm", xpm_text(about, "about_xpm")),
              (RES / "icons" / "zunk.png", png_bytes(zunk)),
              (RES / "icons" / "zunk-128.png", png_bytes(zunk, scale=4)),
              # The other sizes Windows asks an icon file for: whole multiples drawn pixel for
              # pixel, the rest averaged from the 32-pixel picture.
              (RES / "icons" / "zunk-16.png", png_rgba_bytes(averaged(zunk, 1, 2))),
              (RES / "icons" / "zunk-24.png", png_rgba_bytes(averaged(zunk, 3, 4))),
              (RES / "icons" / "zunk-48.png", png_rgba_bytes(averaged(zunk, 3, 2))),
              (RES / "icons" / "zunk-64.png", png_bytes(zunk, scale=2)),
              (RES / "icons" / "zunk-256.png", png_bytes(zunk, scale=8))]
    return files, [block, empty] + syms, [zunk, about]


def differs(path, data):
    expected = data.encode() if isinstance(data, str) else data
    try:
        return path.read_bytes() != expected
    except OSError:
        return True


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when resources/ differs from the drawings")
    parser.add_argument("--preview", type=pathlib.Path, help="also write an enlarged contact sheet")
    args = parser.parse_args(argv)

    files, tiles, icons = outputs()
    if args.check:
        stale = [path for path, data in files if differs(path, data)]
        for path in stale:
            print(f"{path.relative_to(ROOT)} differs from what scripts/make-images.py draws", file=sys.stderr)
        return 1 if stale else 0

    for path, data in files:
        write(path, data)
    if args.preview:
        args.preview.write_bytes(png_bytes(preview_sheet(tiles)))
        icons_path = args.preview.with_name(args.preview.stem + "-icons.png")
        icons_path.write_bytes(png_bytes(preview_sheet(icons, per_row=2)))
        print(f"wrote {args.preview} and {icons_path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
