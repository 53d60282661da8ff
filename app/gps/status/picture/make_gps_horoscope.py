#!/usr/bin/env python3
"""Draws the sky plot's background, Conf/gpsHoroscope.bmp.

A square 24-bit Windows bitmap: a light sky disc filling the square with
azimuth ticks every 10 degrees and the compass directions 北 (north, at the
top, in red), 东 (east, right), 南 (south, bottom) and 西 (west, left). The
program draws its own circles, cross and satellites over it. The picture is
computed from the shapes below alone, so every run writes the same file.

    make_gps_horoscope.py OUTPUT.bmp [--preview PREVIEW.png]
"""

import math
import struct
import sys
import zlib

SIZE = 256
CENTRE = SIZE / 2.0
RADIUS = SIZE / 2.0 - 0.5
SAMPLES = 4  # per pixel and axis, for smooth edges

CORNER = (232, 237, 243)
SKY_CENTRE = (252, 253, 255)
SKY_RIM = (190, 214, 240)
RIM = (96, 128, 172)
TICK = (104, 132, 170)
LETTER = (34, 54, 96)
NORTH = (186, 32, 32)

# Strokes of the four characters on a 16 x 16 design grid, y downwards; each a
# polyline of (x, y) points.
GLYPHS = {
    "north": [  # 北
        [(5.5, 1.5), (5.5, 14.0)],
        [(1.5, 6.0), (5.5, 6.0)],
        [(1.0, 12.5), (5.5, 10.5)],
        [(10.0, 1.5), (10.0, 13.0), (11.5, 14.5), (15.0, 14.5), (15.0, 12.0)],
        [(10.0, 7.0), (14.0, 4.5)],
    ],
    "east": [  # 东
        [(1.5, 4.0), (14.5, 4.0)],
        [(7.5, 1.0), (4.0, 9.0), (13.0, 9.0)],
        [(8.5, 6.0), (8.5, 14.5), (6.5, 13.5)],
        [(5.0, 11.0), (3.0, 13.5)],
        [(11.5, 11.0), (13.5, 13.5)],
    ],
    "south": [  # 南
        [(1.5, 3.0), (14.5, 3.0)],
        [(8.0, 0.8), (8.0, 5.5)],
        [(3.0, 5.5), (3.0, 15.0)],
        [(3.0, 5.5), (13.0, 5.5), (13.0, 14.0), (11.5, 15.0)],
        [(6.0, 7.0), (7.0, 8.5)],
        [(10.0, 7.0), (9.0, 8.5)],
        [(5.0, 9.5), (11.0, 9.5)],
        [(4.5, 12.0), (11.5, 12.0)],
        [(8.0, 9.5), (8.0, 15.0)],
    ],
    "west": [  # 西
        [(1.5, 2.0), (14.5, 2.0)],
        [(2.5, 5.0), (2.5, 15.0)],
        [(2.5, 5.0), (13.5, 5.0), (13.5, 15.0)],
        [(2.5, 14.0), (13.5, 14.0)],
        [(6.5, 2.0), (6.5, 8.0), (4.0, 11.0)],
        [(9.5, 2.0), (9.5, 10.0), (11.5, 10.0)],
    ],
}
GLYPH_PIXELS = 22.0  # side of the design grid on the picture
GLYPH_STROKE = 1.55  # in grid units
GLYPH_INSET = 34.0   # from the rim to the glyph's centre


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    ex, ey = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(ex * ex + ey * ey)


def sky(x, y):
    """The colour of the picture at (x, y) before ticks and letters."""
    r = math.hypot(x - CENTRE, y - CENTRE)
    if r > RADIUS:
        return CORNER
    t = r / RADIUS
    colour = mix(SKY_CENTRE, SKY_RIM, t * t)
    if t > 0.985:  # a thin darker rim
        colour = mix(colour, RIM, (t - 0.985) / 0.015)
    return colour


def tick_segments():
    segments = []
    for azimuth in range(0, 360, 10):
        length = 12.0 if azimuth % 30 == 0 else 6.0
        a = math.radians(azimuth)
        sx, sy = math.sin(a), -math.cos(a)
        outer, inner = RADIUS - 1.5, RADIUS - 1.5 - length
        segments.append((CENTRE + sx * outer, CENTRE + sy * outer,
                         CENTRE + sx * inner, CENTRE + sy * inner))
    return segments


def glyph_segments(name, centre_x, centre_y):
    scale = GLYPH_PIXELS / 16.0
    left, top = centre_x - GLYPH_PIXELS / 2, centre_y - GLYPH_PIXELS / 2
    segments = []
    for line in GLYPHS[name]:
        for (ax, ay), (bx, by) in zip(line, line[1:]):
            segments.append((left + ax * scale, top + ay * scale,
                             left + bx * scale, top + by * scale))
    return segments


def layers():
    """(segments, half width in pixels, colour) drawn over the sky, in order."""
    half_stroke = GLYPH_STROKE * GLYPH_PIXELS / 16.0 / 2
    far = RADIUS - GLYPH_INSET
    return [
        (tick_segments(), 0.7, TICK),
        (glyph_segments("north", CENTRE, CENTRE - far), half_stroke, NORTH),
        (glyph_segments("east", CENTRE + far, CENTRE), half_stroke, LETTER),
        (glyph_segments("south", CENTRE, CENTRE + far), half_stroke, LETTER),
        (glyph_segments("west", CENTRE - far, CENTRE), half_stroke, LETTER),
    ]


def render():
    drawn = layers()
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            total = [0.0, 0.0, 0.0]
            # Layers near this pixel only; the rest cannot touch it.
            near = [(segs, half, colour) for segs, half, colour in drawn
                    if any(min(s[0], s[2]) - 2 <= x + 1 and x <= max(s[0], s[2]) + 2 and
                           min(s[1], s[3]) - 2 <= y + 1 and y <= max(s[1], s[3]) + 2
                           for s in segs)]
            for oy in offsets:
                for ox in offsets:
                    px, py = x + ox, y + oy
                    colour = sky(px, py)
                    for segs, half, ink in near:
                        if any(segment_distance(px, py, *s) <= half for s in segs):
                            colour = ink
                    for i in range(3):
                        total[i] += colour[i]
            count = SAMPLES * SAMPLES
            row.append(tuple(int(round(c / count)) for c in total))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def write_preview(path, rows):
    """A PNG of the picture with the program's blue circles and cross over it."""
    size = len(rows)
    r = size // 2
    blue = (0, 0, 255)
    image = [list(row) for row in rows]
    for radius in (r, 2 * (r // 3), r // 4):
        for step in range(3600):
            a = math.radians(step / 10.0)
            x, y = int(r + radius * math.cos(a)), int(r + radius * math.sin(a))
            if 0 <= x < size and 0 <= y < size:
                image[y][x] = blue
    for i in range(size):
        image[i][r] = blue
        image[r][i] = blue
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in image)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--preview"):
        sys.exit(__doc__)
    rows = render()
    write_bmp(argv[1], rows)
    if len(argv) == 4:
        write_preview(argv[3], rows)


if __name__ == "__main__":
    main(sys.argv)
