#!/usr/bin/env python3
"""Packs the window icon's PNG pictures into packaging/windows/zunk.ico for the .exe files and the
installer. An icon file may hold PNG pictures as they are (every Windows since Vista reads them),
so nothing is redrawn: the pictures stay those scripts/make-images.py draws.

Usage: packaging/windows/make-icon.py           (run again after the icons in resources/icons change)
       packaging/windows/make-icon.py --check   (exit 1 when zunk.ico is not what the pictures make)
"""
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
ICONS = ROOT / "resources/icons"
# Every size Windows picks from: 16 (lists, title bars), 24, 32 (desktop at 100%), 48, 64, 128, 256
# (large icons and high DPI), smallest first.
PICTURES = [ICONS / "zunk-16.png", ICONS / "zunk-24.png", ICONS / "zunk.png", ICONS / "zunk-48.png",
            ICONS / "zunk-64.png", ICONS / "zunk-128.png", ICONS / "zunk-256.png"]


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def icon_bytes():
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
    return header + entries + payload


def main():
    path = ROOT / "packaging/windows/zunk.ico"
    if sys.argv[1:] == ["--check"]:
        if path.read_bytes() != icon_bytes():
            raise SystemExit(f"{path.relative_to(ROOT)} is not what the pictures make: run {sys.argv[0]}")
        return
    path.write_bytes(icon_bytes())


if __name__ == "__main__":
    main()
