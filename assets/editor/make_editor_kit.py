#!/usr/bin/env python3
"""Writes the editor's picture and data kit.

    make_editor_kit.py <output folder>

<output>/patterns/PATnnn.BMP and <output>/patterns.rc: the 38 monochrome 8 x 8
fill patterns, bitmap resources 228..265 of the program. In a monochrome
pattern brush a 0 bit paints the foreground (the DC's text colour) and a 1 bit
the background, so "ink" below is a 0 bit. 228 is all background and 243 all
ink (the program paints both solid without the bitmap); 244 is ink with sparse
background dots (the gallery's shading lightens thumbnails with it).

<output>/kit/: what is installed beside cardmain.exe: the dialog skin tile
PATTERN.BMP, the fifteen button picture pairs, the default configuration file
cardmain.CFG and the empty library folders.
"""
import os
import struct
import sys

FIRST_PATTERN = 228


def bayer(level):
    """Ordered-dither pattern with `level` of 64 cells inked."""
    matrix = [[0, 32, 8, 40, 2, 34, 10, 42], [48, 16, 56, 24, 50, 18, 58, 26],
              [12, 44, 4, 36, 14, 46, 6, 38], [60, 28, 52, 20, 62, 30, 54, 22],
              [3, 35, 11, 43, 1, 33, 9, 41], [51, 19, 59, 27, 49, 17, 57, 25],
              [15, 47, 7, 39, 13, 45, 5, 37], [63, 31, 55, 23, 61, 29, 53, 21]]
    return lambda x, y: matrix[y][x] < level


PATTERNS = [
    lambda x, y: False,                              # 228 background (painted solid)
    bayer(4), bayer(8), bayer(16), bayer(24), bayer(32), bayer(40), bayer(48), bayer(56),
    lambda x, y: y % 4 == 0,                         # horizontal lines
    lambda x, y: x % 4 == 0,                         # vertical lines
    lambda x, y: (x + y) % 4 == 0,                   # diagonals up
    lambda x, y: (x - y) % 4 == 0,                   # diagonals down
    lambda x, y: x % 4 == 0 or y % 4 == 0,           # grid
    lambda x, y: (x + y) % 4 == 0 or (x - y) % 4 == 0,  # diagonal grid
    lambda x, y: True,                               # 243 ink (painted solid)
    lambda x, y: not (x % 4 == 0 and y % 4 == 0),    # 244 shading: sparse background dots
    lambda x, y: y % 2 == 0,                         # dense horizontal lines
    lambda x, y: x % 2 == 0,                         # dense vertical lines
    lambda x, y: (x // 4 + y // 4) % 2 == 0,         # large checks
    lambda x, y: (x // 2 + y // 2) % 2 == 0,         # small checks
    lambda x, y: y % 4 == 0 or (x + (4 if y // 4 % 2 else 0)) % 8 == 0,  # bricks
    lambda x, y: abs(x - 3.5) + abs(y - 3.5) in (3.0, 4.0),            # diamonds
    lambda x, y: (x - 3.5) ** 2 + (y - 3.5) ** 2 < 6,                    # large dots
    lambda x, y: x % 4 == 1 and y % 4 == 1,          # small dots
    lambda x, y: y in (3, 4),                        # wide horizontal band
    lambda x, y: x in (3, 4),                        # wide vertical band
    lambda x, y: (x + y) % 8 in (0, 1),              # wide diagonals up
    lambda x, y: (x - y) % 8 in (0, 1),              # wide diagonals down
    lambda x, y: y == 0 or x == 0,                   # open grid
    lambda x, y: (y % 4 == 0 and x % 2 == 0),        # dashed lines
    lambda x, y: (x % 4 == 0 and y % 2 == 0),        # dashed columns
    lambda x, y: y == (x * 3) % 8,                   # scattered strokes
    lambda x, y: abs(x - 3.5) < 2 and abs(y - 3.5) < 2,  # squares
    lambda x, y: (y % 4 == 0) != (x % 4 == 0),       # weave
    lambda x, y: y == abs(x - 4) * 2 % 8,            # zigzag
    lambda x, y: (x + 2 * y) % 8 == 0,               # steep diagonals
    lambda x, y: (2 * x + y) % 8 == 0,               # shallow diagonals
]
assert len(PATTERNS) == 38, len(PATTERNS)


def bmp_file(width, height, bits, palette, rows):
    """A BMP file: rows is a list of bytes objects, top row first, unpadded."""
    stride = (width * bits + 31) // 32 * 4
    pixels = b"".join(row + b"\0" * (stride - len(row)) for row in reversed(rows))
    colours = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       len(palette), 0)
    return header + info + colours + pixels


def pattern_bmp(ink):
    rows = []
    for y in range(8):
        byte = 0
        for x in range(8):
            if not ink(x, y):
                byte |= 0x80 >> x
        rows.append(bytes((byte,)))
    return bmp_file(8, 8, 1, [(0, 0, 0), (255, 255, 255)], rows)


def rgb_rows(width, height, pixel):
    return [b"".join(bytes(pixel(x, y)[::-1]) for x in range(width)) for y in range(height)]


def skin_tile():
    """A quiet 32 x 32 paper texture for the dialog background."""
    def pixel(x, y):
        v = 200 + ((x * 7 + y * 13 + (x * y) % 5) % 9)
        return (v, v, v - 8)
    return bmp_file(32, 32, 24, [], rgb_rows(32, 32, pixel))


# Button pictures, normal and pressed: a raised (or sunken) bevel with a glyph
# of its own colour, so every pair is told apart.
BUTTONS = ["OK", "CANCEL", "HELP", "SETUP", "YRMONTH", "CALATTR", "NETWORK", "PRINT", "PREVIEW",
           "IMPORT", "SHADING", "SAVE", "SAVEAS", "FONT", "DELETE"]


def button(index, pressed, width=72, height=24):
    hue = [(0, 128, 0), (160, 0, 0), (0, 0, 160), (96, 96, 0), (128, 0, 128), (0, 112, 112),
           (0, 64, 160), (64, 64, 64), (160, 96, 0), (0, 128, 64), (96, 48, 0), (0, 96, 0),
           (48, 0, 96), (96, 0, 48), (128, 32, 32)][index]
    light, dark = ((128, 128, 128), (255, 255, 255)) if pressed else ((255, 255, 255), (128, 128, 128))
    shift = 1 if pressed else 0

    def pixel(x, y):
        if x == 0 or y == 0:
            return light
        if x == width - 1 or y == height - 1:
            return dark
        gx, gy = x - 8 - shift, y - 6 - shift
        if 0 <= gx < 12 and 0 <= gy < 12 and (gx + gy + index) % 3 != 0:
            return hue
        return (192, 192, 192)
    return bmp_file(width, height, 24, [], rgb_rows(width, height, pixel))


CONFIG = """[CTGY]
ctgy_001=Backdrops
ctgy_002=Clip Art
ctgy_003=Frames
import=Imported Pictures

[CTGY_001]

[CTGY_002]

[CTGY_003]

[IMPORT]

[RDMG]

[RDMC]

[RDMK]

[RDMS]

"""

FOLDERS = ["Libs", "Layout", "Ready", "Projects", "Import"]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(out):
    lines = ["// Fill patterns 228..265, generated by make_editor_kit.py.\n"]
    for n, ink in enumerate(PATTERNS):
        pattern_id = FIRST_PATTERN + n
        path = os.path.join(out, "patterns", "PAT%d.BMP" % pattern_id)
        write(path, pattern_bmp(ink))
        lines.append('%d BITMAP "%s"\n' % (pattern_id, path.replace("\\", "/")))
    write(os.path.join(out, "patterns.rc"), "".join(lines).encode("ascii"))

    kit = os.path.join(out, "kit")
    write(os.path.join(kit, "PATTERN.BMP"), skin_tile())
    for index, name in enumerate(BUTTONS):
        write(os.path.join(kit, name + ".BMP"), button(index, False))
        write(os.path.join(kit, name + "D.BMP"), button(index, True))
    write(os.path.join(kit, "cardmain.CFG"), CONFIG.replace("\n", "\r\n").encode("ascii"))
    for folder in FOLDERS:
        os.makedirs(os.path.join(kit, folder), exist_ok=True)


if __name__ == "__main__":
    main(sys.argv[1])
