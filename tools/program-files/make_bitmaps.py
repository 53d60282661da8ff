#!/usr/bin/env python3
"""Draws the program's own bitmaps (vehicle arrow, notice background) as
uncompressed 24-bit BMP files. Run once; the results are kept in data/program/."""
import math
import struct
import sys


def write_bmp(path, width, height, pixel):
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def inside(px, py, poly):
    hit = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        if (y1 > py) != (y2 > py) and px < (x2 - x1) * (py - y1) / (y2 - y1) + x1:
            hit = not hit
    return hit


def arrow(x, y):
    # A north-pointing vehicle arrow on magenta, the colour the engine keys out.
    outer = [(16, 1), (29, 29), (16, 22), (3, 29)]
    inner = [(16, 5), (26, 26), (16, 20), (6, 26)]
    cx, cy = x + 0.5, y + 0.5
    if inside(cx, cy, inner):
        return (230, 40, 30) if cx < 16 else (180, 20, 20)
    if inside(cx, cy, outer):
        return (255, 255, 255)
    return (255, 0, 255)


def notice(x, y):
    t = y / 114.0
    return (int(30 + 30 * t), int(70 + 40 * t), int(140 + 50 * t))


if __name__ == "__main__":
    out = sys.argv[1]
    write_bmp(f"{out}/Arrow.bmp", 32, 32, arrow)
    write_bmp(f"{out}/MSGBKG.bmp", 150, 115, notice)
