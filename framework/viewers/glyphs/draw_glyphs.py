#!/usr/bin/env python3
"""Draws the button glyphs of the viewers: check.sys (OK), undo.sys (Cancel), activate.sys, erase.sys.

Each file is a PNG strip of two 16 x 16 glyphs side by side, the normal one and the disabled one. Run it from
this folder when a glyph changes; the files are committed.
"""
import math
import struct
import zlib

SIZE = 16
SUPER = 4  # samples per pixel and axis


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage(inside):
    """A 16 x 16 grid of coverage in 0..1 from a predicate on a point of the glyph square."""
    grid = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            hits = 0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    if inside(x + (sx + 0.5) / SUPER, y + (sy + 0.5) / SUPER):
                        hits += 1
            row.append(hits / (SUPER * SUPER))
        grid.append(row)
    return grid


def polyline(points, width):
    def inside(x, y):
        return any(segment_distance(x, y, *a, *b) <= width / 2 for a, b in zip(points, points[1:]))
    return inside


def check(x, y):
    return polyline([(2.5, 8.5), (6.0, 12.0), (13.5, 3.5)], 2.6)(x, y)


def cross(x, y):
    return (segment_distance(x, y, 3.5, 3.5, 12.5, 12.5) <= 1.3
            or segment_distance(x, y, 12.5, 3.5, 3.5, 12.5) <= 1.3)


def undo(x, y):
    # An arc turning back to the left, ending in an arrow head.
    cx, cy, r = 8.5, 9.0, 4.5
    d = math.hypot(x - cx, y - cy)
    angle = math.degrees(math.atan2(y - cy, x - cx))
    on_arc = abs(d - r) <= 1.1 and -115 <= angle <= 115
    head = [(1.5, 4.9), (7.0, 1.2), (7.0, 8.6)]
    return on_arc or in_triangle(x, y, head)


def in_triangle(x, y, tri):
    (x1, y1), (x2, y2), (x3, y3) = tri
    d1 = (x - x2) * (y1 - y2) - (x1 - x2) * (y - y2)
    d2 = (x - x3) * (y2 - y3) - (x2 - x3) * (y - y3)
    d3 = (x - x1) * (y3 - y1) - (x3 - x1) * (y - y1)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def activate(x, y):
    return in_triangle(x, y, [(4.0, 2.5), (13.5, 8.0), (4.0, 13.5)])


GLYPHS = {
    "check.sys": (check, (0, 128, 0)),
    "undo.sys": (undo, (0, 64, 176)),
    "activate.sys": (activate, (0, 144, 48)),
    "erase.sys": (cross, (192, 0, 0)),
}


def png(width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def strip(shape, colour):
    grid = coverage(shape)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            row += [*colour, round(255 * grid[y][x])]
        for x in range(SIZE):
            # The disabled glyph: grey, with a white shadow one pixel below and to the right.
            a = grid[y][x]
            shadow = grid[y - 1][x - 1] if x > 0 and y > 0 else 0.0
            if a > 0:
                row += [128, 128, 128, round(255 * a)]
            else:
                row += [255, 255, 255, round(255 * shadow)]
        rows.append(row)
    return png(2 * SIZE, SIZE, rows)


if __name__ == "__main__":
    for name, (shape, colour) in GLYPHS.items():
        with open(name, "wb") as f:
            f.write(strip(shape, colour))
