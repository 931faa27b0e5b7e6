#!/usr/bin/env python3
"""Packs the window icon's PNG pictures into packaging/windows/zunk.ico for the .exe files and the
installer. An icon file may hold PNG pictures as they are (every Windows since Vista reads them),
so nothing is redrawn: the pictures stay those scripts/make-images.py draws.

Usage: packaging/windows/make-icon.py   (run again after the icons in resources/icons change)
"""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parents[2]
PICTURES = [ROOT / "resources/icons/zunk.png", ROOT / "resources/icons/zunk-128.png"]


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def main():
    images = [p.read_bytes() for p in PICTURES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, payload = b"", b""
    for data in images:
        width, height = png_size(data)
        # A size of 256 or more is written as 0; colour count 0 and 32 bits per pixel for PNG.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        payload += data
    (ROOT / "packaging/windows/zunk.ico").write_bytes(header + entries + payload)


if __name__ == "__main__":
    main()
