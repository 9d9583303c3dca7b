#!/usr/bin/env python3
"""Draws the address book's Add and Del buttons into a folder.

Eight 24-bit pictures of 22 x 20 pixels, one per button and state: a grey face in
a black frame with a light bevel and the button's sign (a plus for Add, a minus
for Del); pressed: a darker face with the sign one pixel down and to the right;
focused: a blue frame two pixels wide; disabled: the sign in grey.
Usage: make_buttons.py <folder>
"""
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 22, 20
SIGNS = {"add": (0, 0, 128), "del": (128, 0, 0)}
STATES = ("normal", "pressed", "focused", "disabled")


def bmp24(pixel):
    """pixel(x, y) -> (r, g, b), y from the top."""
    stride = (WIDTH * 3 + 3) & ~3
    rows = bytearray()
    for y in reversed(range(HEIGHT)):
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows += row + bytes(stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40)
    return head + info + bytes(rows)


def in_sign(button, x, y):
    """The sign, centred: a 12 x 4 bar, and for Add the 4 x 12 upright through it."""
    bar = 5 <= x <= 16 and 8 <= y <= 11
    upright = 9 <= x <= 12 and 4 <= y <= 15
    return bar or (button == "add" and upright)


def button(name, state):
    face = (126, 126, 126) if state == "pressed" else (192, 192, 192)
    bevel = (118, 118, 118) if state == "pressed" else (180, 180, 180)
    sign = (126, 126, 126) if state == "disabled" else SIGNS[name]
    frame = 2 if state == "focused" else 1
    edge = (0, 0, 255) if state == "focused" else (0, 0, 0)
    shift = 1 if state == "pressed" else 0

    def pixel(x, y):
        if x < frame or y < frame or x >= WIDTH - frame or y >= HEIGHT - frame:
            return edge
        if x == frame or y == frame or x == WIDTH - frame - 1 or y == HEIGHT - frame - 1:
            return bevel
        return sign if in_sign(name, x - shift, y - shift) else face

    return bmp24(pixel)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name in SIGNS:
        for state in STATES:
            (folder / ("%s_%s.bmp" % (name, state))).write_bytes(button(name, state))


if __name__ == "__main__":
    main()
