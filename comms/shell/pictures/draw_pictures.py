#!/usr/bin/env python3
"""Draws Dialmark's pictures as PNG files named by their ids (dmbmpNNN.png).

Button pictures (150 Cancel, 158 OK, 254 About OK) are 16 x 16 with magenta as the transparent colour in the
top-left pixel; the family pictures of the device question (238 KVR, 237 MRXC, 279 MRXD, 296 Kolvane, 289) are
15 x 15 on white; 288 is the About picture, 64 x 64 on white; 293 (a SIM card) and 295 (the modem restarting) are
the PIN dialogs' progress pictures, 32 x 32 on white; 327 is the phasor diagrams' background (quadrants), 260 x 260; 281 and 280 are the KVR rows' pictures (15 x 15 on
white); the commands' pictures of the menus and the tool bar (155 New, 239 Configure, 278 Delete, 240 Connect,
252 Download now, 251 Message log, 241 Exit, 259 Help, 258 About) are 18 x 18 on magenta. Run it from this folder when a picture changes;
the files are committed.
"""
import math
import struct
import zlib

MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)


def write_png(name, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(png)


def canvas(size, background):
    return [[background for _ in range(size)] for _ in range(size)]


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def stroke(img, points, width, colour):
    for y in range(len(img)):
        for x in range(len(img)):
            cx, cy = x + 0.5, y + 0.5
            if any(segment_distance(cx, cy, *a, *b) <= width / 2 for a, b in zip(points, points[1:])):
                img[y][x] = colour


def disc(img, cx, cy, r, colour):
    for y in range(len(img)):
        for x in range(len(img)):
            if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                img[y][x] = colour


def box(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            img[y][x] = colour


def button_ok():
    img = canvas(16, MAGENTA)
    stroke(img, [(2.5, 8.5), (6.5, 12.5), (13.5, 3.5)], 2.6, (0, 128, 0))
    return img


def button_cancel():
    img = canvas(16, MAGENTA)
    stroke(img, [(3.5, 3.5), (12.5, 12.5)], 2.6, (192, 0, 0))
    stroke(img, [(12.5, 3.5), (3.5, 12.5)], 2.6, (192, 0, 0))
    return img


def button_about_ok():
    img = canvas(16, MAGENTA)
    disc(img, 8, 8, 6.5, (0, 64, 160))
    stroke(img, [(5, 8.5), (7.5, 11), (11.5, 5.5)], 1.8, WHITE)
    return img


def family(colour, mark):
    img = canvas(15, WHITE)
    box(img, 1, 2, 14, 13, (64, 64, 64))
    box(img, 2, 3, 13, 9, colour)
    for i, on in enumerate(mark):
        if on:
            box(img, 3 + 3 * i, 10, 5 + 3 * i, 12, (255, 200, 0))
    return img


def about():
    img = canvas(64, WHITE)
    disc(img, 32, 32, 28, (0, 64, 160))
    # one period of a sine across the disc
    wave = [(6 + i, 32 - 14 * math.sin((i / 52) * 2 * math.pi)) for i in range(0, 53, 2)]
    stroke(img, wave, 3.2, (255, 200, 0))
    return img


def sim_card():
    img = canvas(32, WHITE)
    outline = [(7, 3), (20, 3), (26, 9), (26, 29), (7, 29), (7, 3)]
    stroke(img, outline, 1.6, (64, 64, 64))
    box(img, 11, 13, 22, 24, (212, 170, 40))
    for y in (16, 20):
        stroke(img, [(11, y + 0.5), (22, y + 0.5)], 1.0, (140, 100, 20))
    stroke(img, [(16.5, 13), (16.5, 24)], 1.0, (140, 100, 20))
    return img


def restart():
    img = canvas(32, WHITE)
    arc = [(16 + 10 * math.cos(a / 20 * 2 * math.pi), 16 - 10 * math.sin(a / 20 * 2 * math.pi)) for a in range(3, 19)]
    stroke(img, arc, 2.6, (0, 96, 192))
    tip = arc[-1]
    stroke(img, [(tip[0] - 5, tip[1] - 2), tip, (tip[0] - 1, tip[1] + 5)], 2.4, (0, 96, 192))
    return img


def quadrants():
    """327: the phasor diagrams' background, 260 x 260 in black on white: the quadrant numerals in the corners
    (I top right, II top left, III bottom left, IV bottom right), + under I and IV, - under II and III."""
    img = canvas(260, WHITE)
    black = (0, 0, 0)

    def numeral(x, y, letters):
        for letter in letters:
            if letter == "I":
                stroke(img, [(x + 1, y), (x + 1, y + 14)], 2, black)
                x += 5
            else:
                stroke(img, [(x, y), (x + 5, y + 14), (x + 10, y)], 2, black)
                x += 13
        return x

    def sign(x, y, plus):
        stroke(img, [(x - 4, y), (x + 4, y)], 2, black)
        if plus:
            stroke(img, [(x, y - 4), (x, y + 4)], 2, black)

    for letters, left, top, plus in (("I", 236, 8, True), ("II", 12, 8, False), ("III", 12, 216, False),
                                     ("IV", 226, 216, True)):
        right = numeral(left, top, letters)
        sign((left + right) / 2 - 1, top + 24, plus)
    return img


# The commands' pictures of the menus and the tool bar, 18 x 18 with magenta as the transparent colour.
def tool():
    return canvas(18, MAGENTA)


def page(img, lines=False):
    box(img, 3, 1, 14, 17, (64, 64, 64))
    box(img, 4, 2, 13, 16, WHITE)
    if lines:
        for y in (5, 8, 11, 14):
            box(img, 6, y, 11, y + 1, (0, 64, 160))
    return img


def tool_new():
    img = page(tool())
    stroke(img, [(9, 5), (9, 13)], 2.4, (0, 128, 0))
    stroke(img, [(5, 9), (13, 9)], 2.4, (0, 128, 0))
    return img


def tool_configure():
    img = tool()
    disc(img, 9, 9, 7, (96, 96, 96))
    disc(img, 9, 9, 3, MAGENTA)
    for a in range(0, 360, 45):
        r = math.radians(a)
        disc(img, 9 + 7 * math.cos(r), 9 + 7 * math.sin(r), 1.6, (96, 96, 96))
    return img


def tool_delete():
    img = page(tool(), True)
    stroke(img, [(4, 4), (14, 14)], 2.6, (192, 0, 0))
    stroke(img, [(14, 4), (4, 14)], 2.6, (192, 0, 0))
    return img


def tool_connect():
    img = tool()
    box(img, 1, 3, 17, 15, (64, 64, 64))
    box(img, 2, 4, 16, 14, (0, 32, 0))
    wave = [(2 + i * 0.5, 9 - 3.5 * math.sin(i * 0.5 / 14 * 2 * math.pi)) for i in range(0, 29)]
    stroke(img, wave, 1.4, (0, 224, 0))
    return img


def tool_download():
    img = tool()
    disc(img, 9, 9, 8, (0, 64, 160))
    disc(img, 9, 9, 6.5, WHITE)
    stroke(img, [(9, 4), (9, 12)], 2.0, (0, 64, 160))
    stroke(img, [(5.5, 9), (9, 13), (12.5, 9)], 2.0, (0, 64, 160))
    return img


def tool_log():
    return page(tool(), True)


def tool_exit():
    img = tool()
    box(img, 2, 1, 10, 17, (128, 64, 0))
    box(img, 3, 2, 9, 16, (192, 128, 64))
    stroke(img, [(7, 9), (16, 9)], 2.2, (192, 0, 0))
    stroke(img, [(13, 6), (16, 9), (13, 12)], 2.2, (192, 0, 0))
    return img


def tool_help():
    img = tool()
    disc(img, 9, 9, 8, (0, 64, 160))
    stroke(img, [(6, 6.5), (7, 4.5), (9, 4), (11, 4.5), (12, 6.5), (11, 8.5), (9, 9.5), (9, 11)], 2.0, WHITE)
    disc(img, 9, 14, 1.3, WHITE)
    return img


def tool_about():
    img = tool()
    disc(img, 9, 9, 8, (0, 64, 160))
    disc(img, 9, 5, 1.4, WHITE)
    stroke(img, [(9, 8), (9, 14)], 2.2, WHITE)
    return img


if __name__ == "__main__":
    write_png("dmbmp158.png", button_ok())
    write_png("dmbmp150.png", button_cancel())
    write_png("dmbmp254.png", button_about_ok())
    write_png("dmbmp238.png", family((0, 96, 192), [1, 0, 0]))
    write_png("dmbmp237.png", family((0, 160, 96), [1, 1, 0]))
    write_png("dmbmp279.png", family((160, 64, 0), [1, 1, 1]))
    write_png("dmbmp296.png", family((128, 0, 128), [0, 1, 1]))
    write_png("dmbmp289.png", family((96, 96, 96), [0, 0, 1]))
    write_png("dmbmp288.png", about())
    write_png("dmbmp293.png", sim_card())
    write_png("dmbmp295.png", restart())
    write_png("dmbmp327.png", quadrants())
    write_png("dmbmp281.png", family((0, 96, 192), [1, 0, 1]))
    write_png("dmbmp280.png", family((0, 128, 160), [1, 1, 1]))
    for name, draw in ((155, tool_new), (239, tool_configure), (278, tool_delete), (240, tool_connect),
                       (252, tool_download), (251, tool_log), (241, tool_exit), (259, tool_help), (258, tool_about)):
        write_png("dmbmp%d.png" % name, draw())
