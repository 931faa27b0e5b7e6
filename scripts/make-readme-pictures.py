#!/usr/bin/env python3
"""Writes the tile pictures of the README's tile code table as PNG files into docs/tiles/.

The program's tile images are XPM text in resources/ (what the program embeds); web pages and
Markdown viewers do not show XPM, so the README shows PNG copies of them, each pixel doubled:

  docs/tiles/code-00.png .. code-15.png   the symbol look of each tile code
  docs/tiles/block.png, empty.png         the two pictures of the plain look

Usage: scripts/make-readme-pictures.py [--check]
  --check   writes nothing; exits 1 and names each picture that is not what resources/ holds
            (a test runs it, so the README cannot show pictures the program no longer has).

Standard library only.
"""

import argparse
import pathlib
import re
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
RESOURCES = ROOT / "resources"
OUT = ROOT / "docs" / "tiles"
SCALE = 2


class XpmError(Exception):
    pass


def read_xpm(path):
    """The pixels of an XPM file as rows of (r, g, b, a) tuples."""
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', path.read_text(encoding="ascii"))
    if not strings:
        raise XpmError(f"{path}: no XPM strings")
    try:
        width, height, ncolours, cpp = (int(v) for v in strings[0].split()[:4])
    except ValueError as error:
        raise XpmError(f"{path}: bad XPM values line '{strings[0]}'") from error
    if len(strings) < 1 + ncolours + height:
        raise XpmError(f"{path}: {len(strings)} strings, the header promises {1 + ncolours + height}")
    colours = {}
    for line in strings[1:1 + ncolours]:
        key, rest = line[:cpp], line[cpp:].split()
        if "c" not in rest:
            raise XpmError(f"{path}: colour '{line}' has no 'c' entry")
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            colours[key] = (0, 0, 0, 0)
        elif re.fullmatch(r"#[0-9A-Fa-f]{6}", value):
            colours[key] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5)) + (255,)
        else:
            raise XpmError(f"{path}: colour '{value}' is not #RRGGBB or None")
    rows = []
    for line in strings[1 + ncolours:1 + ncolours + height]:
        if len(line) != width * cpp:
            raise XpmError(f"{path}: row '{line}' is not {width} pixels")
        rows.append([colours[line[i:i + cpp]] for i in range(0, len(line), cpp)])
    return rows


def png_bytes(rows, scale):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = bytearray()
    for row in rows:
        line = b"".join(bytes(pixel) * scale for pixel in row)
        for _ in range(scale):
            raw += b"\0" + line
    width, height = len(rows[0]) * scale, len(rows) * scale
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def outputs():
    """Each picture's path and bytes."""
    pictures = {}
    for code in range(16):
        source = RESOURCES / "symbols" / f"symbol{code + 1:02d}.xpm"
        pictures[OUT / f"code-{code:02d}.png"] = png_bytes(read_xpm(source), SCALE)
    for name in ("block", "empty"):
        source = RESOURCES / "tiles" / f"{name}.xpm"
        pictures[OUT / f"{name}.png"] = png_bytes(read_xpm(source), SCALE)
    return pictures


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 if a picture differs from resources/")
    args = parser.parse_args(argv)
    try:
        pictures = outputs()
    except (OSError, XpmError) as error:
        print(f"make-readme-pictures: {error}", file=sys.stderr)
        return 2
    if args.check:
        stale = [path for path, data in pictures.items()
                 if not path.exists() or path.read_bytes() != data]
        for path in stale:
            print(f"make-readme-pictures: {path.relative_to(ROOT)} is not what resources/ holds;"
                  " run scripts/make-readme-pictures.py", file=sys.stderr)
        return 1 if stale else 0
    OUT.mkdir(parents=True, exist_ok=True)
    for path, data in pictures.items():
        path.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
