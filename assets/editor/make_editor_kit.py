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
PATTERN.BMP, the fifteen button picture pairs (make_skin_buttons.py), the page buttons of the status
bar (FRONT, INSIDE, BACK and their pressed pictures), the view's background
tile backgrnd.bmp, the default configuration file cardmain.CFG and the empty
library folders.

<output>/objects/ and <output>/objects.rc: the markers drawn in the middle of
an empty text (bitmap 162, 22 x 22), of an empty caption (bitmap 157,
24 x 10), of an empty clip-art picture (bitmap 161, 23 x 21) and of an empty
imported picture (bitmap 175, 24 x 24) on screen.

<output>/frame/ and <output>/frame.rc: the main frame's icon (128), the tool
bar's picture strip (bitmaps 128 and 207: ten 41 x 36 pictures), and the hand
cursor (175) shown over a page button that can be pressed, and the drawing
tools' cursors: a four-way arrow over a selected object that may be moved (162),
a turning arrow for rotation (173) and a closed four-way arrow while an object
is moved (174).

<output>/lineends.rc: the Frame Attribute dialog's line-end pictures (bitmaps
141..144, 96 x 16), included by the dialog's resource script.
"""
import os
import struct
import sys

import make_clipart
import make_skin_buttons
import make_templates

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


def page_button(name, pressed, width=11):
    """A small page button: a raised (or sunken) tile with the page's marker."""
    height = 16
    light, dark = ((128, 128, 128), (255, 255, 255)) if pressed else ((255, 255, 255), (64, 64, 64))
    face = (160, 160, 160) if pressed else (192, 192, 192)
    ink = {"FRONT": (0, 0, 160), "INSIDE": (0, 128, 0), "BACK": (160, 0, 0)}[name]

    def pixel(x, y):
        if x == 0 or y == 0:
            return light
        if x == width - 1 or y == height - 1:
            return dark
        if 3 <= y <= height - 4 and 3 <= x <= width - 4:
            return ink
        return face
    return bmp_file(width, height, 24, [], rgb_rows(width, height, pixel))


def background_tile():
    """The view's surroundings: a calm 64 x 64 blue-grey weave."""
    def pixel(x, y):
        v = 112 + ((x // 8 + y // 8) % 2) * 10 + (x * 3 + y * 5) % 7
        return (v - 16, v, v + 24)
    return bmp_file(64, 64, 24, [], rgb_rows(64, 64, pixel))


TOOL_PICTURES = ["template", "save", "print", "preview", "caption", "text", "clipart", "frame",
                 "backdrop", "calendar"]


def tool_strip(width=41, height=36):
    """The tool bar's pictures side by side, each a glyph of its own on grey."""
    grey = (192, 192, 192)

    def glyph(kind, x, y):
        cx, cy = x - width // 2, y - height // 2
        if kind == "template":   # a folder
            return (200, 160, 40) if (-14 <= cx <= 14 and -8 <= cy <= 10) or (-14 <= cx <= -2 and -12 <= cy <= -8) else None
        if kind == "save":       # a disk
            if -12 <= cx <= 12 and -12 <= cy <= 12:
                return (230, 230, 230) if (-7 <= cx <= 7 and -12 <= cy <= -3) else (40, 40, 120)
            return None
        if kind == "print":      # a printer with a sheet
            if -8 <= cx <= 8 and -14 <= cy <= -4:
                return (255, 255, 255)
            return (80, 80, 80) if -14 <= cx <= 14 and -4 <= cy <= 8 else None
        if kind == "preview":    # a magnifier
            r = cx * cx + (cy + 3) * (cy + 3)
            if 49 <= r <= 100:
                return (0, 0, 0)
            return (0, 0, 0) if 6 <= cx <= 13 and 6 <= cy <= 13 and abs(cx - cy) <= 1 else None
        if kind == "caption":    # an arc of letters
            r = cx * cx + (cy - 14) * (cy - 14)
            return (160, 0, 0) if 196 <= r <= 289 else None
        if kind == "text":       # lines of text
            return (0, 0, 0) if -14 <= cx <= 14 and -12 <= cy <= 12 and (cy + 12) % 6 < 2 else None
        if kind == "clipart":    # a flower
            r = cx * cx + cy * cy
            if r <= 16:
                return (240, 200, 0)
            return (200, 0, 120) if r <= 144 and (abs(cx) <= 3 or abs(cy) <= 3) else None
        if kind == "frame":      # a hollow frame
            inside = -14 <= cx <= 14 and -14 <= cy <= 14
            hole = -10 <= cx <= 10 and -10 <= cy <= 10
            return (120, 60, 0) if inside and not hole else None
        if kind == "backdrop":   # a landscape
            if -15 <= cx <= 15 and -13 <= cy <= 13:
                return (40, 140, 40) if cy > 4 - abs(cx) // 3 else (120, 180, 240)
            return None
        if kind == "calendar":   # a month grid
            if -14 <= cx <= 14 and -13 <= cy <= 13:
                if cy < -7:
                    return (180, 0, 0)
                return (0, 0, 0) if (cx + 14) % 5 == 0 or (cy + 7) % 5 == 0 else (255, 255, 255)
            return None
        raise ValueError(kind)

    total = width * len(TOOL_PICTURES)

    def pixel(x, y):
        colour = glyph(TOOL_PICTURES[x // width], x % width, y)
        return colour if colour is not None else grey
    # With its colours in a table, the tool bar maps the grey to the button
    # face and keeps the glyphs' shapes, so a greyed button still shows its
    # picture (a picture of plain pixels would be greyed to a blank square).
    return indexed_bmp(total, height, pixel)


def indexed_bmp(width, height, pixel):
    """An 8-bit BMP whose colour table holds the picture's own colours, in the
    order they first occur."""
    palette, index, rows = [], {}, []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            colour = pixel(x, y)
            if colour not in index:
                index[colour] = len(palette)
                palette.append(colour)
            row.append(index[colour])
        rows.append(bytes(row))
    if len(palette) > 256:
        raise ValueError("more than 256 colours")
    return bmp_file(width, height, 8, palette, rows)


# The Frame Attribute dialog's line-end pictures (96 x 16): a plain line, an
# arrow at the end, an arrow at the start, arrows at both ends.
LINE_ENDS = [(141, False, False), (142, False, True), (143, True, False), (144, True, True)]


def line_end_picture(start, end, width=96, height=16):
    middle = height // 2

    def pixel(x, y):
        dy = abs(y - middle)
        if start and x < 16 and dy <= (x - 4) // 2 and x >= 4:
            return (0, 0, 0)
        if end and x >= width - 16 and dy <= (width - 5 - x) // 2 and x <= width - 5:
            return (0, 0, 0)
        if 4 <= x <= width - 5 and dy <= 1:
            return (0, 0, 0)
        return (255, 255, 255)
    return indexed_bmp(width, height, pixel)


def move_cursor(closed):
    """A four-way arrow centred on (15, 15); closed: the arrows' heads filled in."""
    def colour(x, y):
        dx, dy = abs(x - 15), abs(y - 15)
        shaft = (dx <= 1 and dy <= 13) or (dy <= 1 and dx <= 13)
        head = (dy >= 9 and dy <= 13 and dx <= 13 - dy + 1) or (dx >= 9 and dx <= 13 and dy <= 13 - dx + 1)
        if head and closed:
            return (0, 0, 0)
        if shaft or head:
            inner = (dx == 0 and dy <= 12) or (dy == 0 and dx <= 12)
            return (255, 255, 255) if inner else (0, 0, 0)
        return None
    return colour


def turn_cursor(x, y):
    """A three-quarter ring with an arrow head at its open end, centred on (15, 15)."""
    d2 = (x - 15) ** 2 + (y - 15) ** 2
    if 64 <= d2 <= 121 and not (x > 15 and y < 15):
        return (0, 0, 0) if d2 <= 81 or d2 >= 110 else (255, 255, 255)
    if 15 <= x <= 21 and 0 <= y <= 8 and abs(y - 4) <= x - 15:
        return (0, 0, 0)
    return None


def icon_image(size, hotspot=None, shape=None):
    """A 32 x 32 icon (or cursor when hotspot is given) in the .ico/.cur format;
    shape, when given, colours the cursor's pixels (None is transparent)."""
    if shape is not None:
        colour = shape
    elif hotspot is None:
        def colour(x, y):
            if 4 <= x < 28 and 2 <= y < 30:
                return (255, 255, 255) if 7 <= x < 25 and 5 <= y < 27 and (y - 5) % 5 else (0, 64, 160)
            return None
    else:
        def colour(x, y):
            # A pointing hand: a finger up from a palm.
            if 6 <= x <= 9 and 0 <= y <= 12:
                return (255, 255, 255) if 7 <= x <= 8 and 1 <= y else (0, 0, 0)
            if 2 <= x <= 17 and 11 <= y <= 24:
                edge = x in (2, 17) or y in (11, 24)
                return (0, 0, 0) if edge else (255, 255, 255)
            return None
    xor_rows, and_rows = [], []
    for y in range(size):
        row, mask = b"", 0
        for x in range(size):
            c = colour(x, y)
            if c is None:
                row += b"\0\0\0\0"
                mask |= 1 << (size - 1 - x)
            else:
                row += bytes((c[2], c[1], c[0], 0))
        xor_rows.append(row)
        and_rows.append(mask.to_bytes(size // 8, "big").ljust(4 * ((size + 31) // 32), b"\0"))
    pixels = b"".join(reversed(xor_rows)) + b"".join(reversed(and_rows))
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    image = info + pixels
    kind = 1 if hotspot is None else 2
    planes, bits = (1, 32) if hotspot is None else hotspot
    header = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, planes, bits, len(image), 6 + 16)
    return header + entry + image


def text_marker():
    """A 22 x 22 marker for an empty text: a black "T" on white in a grey frame."""
    def pixel(x, y):
        if x in (0, 21) or y in (0, 21):
            return (128, 128, 128)
        if (4 <= y <= 6 and 4 <= x <= 17) or (10 <= x <= 11 and 4 <= y <= 17):
            return (0, 0, 0)
        return (255, 255, 255)
    return bmp_file(22, 22, 24, [], rgb_rows(22, 22, pixel))


def caption_marker():
    """A 24 x 10 marker for an empty caption: an arch of dark red dots on white."""
    def pixel(x, y):
        if x in (0, 23) or y in (0, 9):
            return (128, 128, 128)
        arch = 6 - (4 * (x - 12) ** 2) // 121
        return (160, 0, 0) if 2 <= x <= 21 and arch <= y <= arch + 1 and x % 3 != 0 else (255, 255, 255)
    return bmp_file(24, 10, 24, [], rgb_rows(24, 10, pixel))


def clipart_marker():
    """A 23 x 21 marker for an empty clip-art frame: a flower on white in a grey frame."""
    def pixel(x, y):
        if x in (0, 22) or y in (0, 20):
            return (128, 128, 128)
        d2 = (x - 11) ** 2 + (y - 8) ** 2
        if d2 <= 4:
            return (240, 200, 0)
        if d2 <= 25 and (abs(x - 11) <= 2 or abs(y - 8) <= 2):
            return (200, 0, 120)
        if x == 11 and 13 <= y <= 18:
            return (0, 128, 0)
        return (255, 255, 255)
    return bmp_file(23, 21, 24, [], rgb_rows(23, 21, pixel))


def import_marker():
    """A 24 x 24 marker for an empty import frame: a small landscape photo."""
    def pixel(x, y):
        if x in (0, 23) or y in (0, 23):
            return (128, 128, 128)
        if 3 <= x <= 20 and 5 <= y <= 18:
            if x in (3, 20) or y in (5, 18):
                return (0, 0, 0)
            return (40, 140, 40) if y > 13 - abs(x - 11) // 3 else (120, 180, 240)
        return (255, 255, 255)
    return bmp_file(24, 24, 24, [], rgb_rows(24, 24, pixel))


# The gallery categories come with the clip art that make_clipart.py packs.
CONFIG = make_clipart.config_sections() + make_templates.config_sections()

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
    make_skin_buttons.write(kit)
    for name in ("FRONT", "INSIDE", "BACK"):
        width = 23 if name == "INSIDE" else 11
        write(os.path.join(kit, name + ".BMP"), page_button(name, False, width))
        write(os.path.join(kit, name + "D.BMP"), page_button(name, True, width))
    write(os.path.join(kit, "backgrnd.bmp"), background_tile())
    write(os.path.join(kit, "cardmain.CFG"), CONFIG.replace("\n", "\r\n").encode("ascii"))

    frame = os.path.join(out, "frame")
    write(os.path.join(frame, "tools.bmp"), tool_strip())
    lines = ["// The line-end pictures, generated by make_editor_kit.py.\n"]
    for picture_id, start, end in LINE_ENDS:
        path = os.path.join(frame, "LINE%d.BMP" % picture_id)
        write(path, line_end_picture(start, end))
        lines.append('%d BITMAP "%s"\n' % (picture_id, path.replace("\\", "/")))
    write(os.path.join(out, "lineends.rc"), "".join(lines).encode("ascii"))
    write(os.path.join(frame, "cardmain.ico"), icon_image(32))
    write(os.path.join(frame, "hand.cur"), icon_image(32, hotspot=(7, 0)))
    write(os.path.join(frame, "movable.cur"), icon_image(32, hotspot=(15, 15), shape=move_cursor(False)))
    write(os.path.join(frame, "turn.cur"), icon_image(32, hotspot=(15, 15), shape=turn_cursor))
    write(os.path.join(frame, "moving.cur"), icon_image(32, hotspot=(15, 15), shape=move_cursor(True)))
    paths = {k: os.path.join(frame, f).replace("\\", "/") for k, f in
             (("tools", "tools.bmp"), ("icon", "cardmain.ico"), ("cursor", "hand.cur"),
              ("movable", "movable.cur"), ("turn", "turn.cur"), ("moving", "moving.cur"))}
    write(os.path.join(out, "frame.rc"), (
        "// The main frame's pictures, generated by make_editor_kit.py.\n"
        '128 ICON "%(icon)s"\n'
        '128 BITMAP "%(tools)s"\n'
        '207 BITMAP "%(tools)s"\n'
        '175 CURSOR "%(cursor)s"\n'
        '162 CURSOR "%(movable)s"\n'
        '173 CURSOR "%(turn)s"\n'
        '174 CURSOR "%(moving)s"\n' % paths).encode("ascii"))
    objects = os.path.join(out, "objects")
    write(os.path.join(objects, "textmark.bmp"), text_marker())
    write(os.path.join(objects, "capmark.bmp"), caption_marker())
    write(os.path.join(objects, "clipmark.bmp"), clipart_marker())
    write(os.path.join(objects, "importmark.bmp"), import_marker())
    write(os.path.join(out, "objects.rc"), (
        "// The markers of empty texts, captions and pictures, generated by make_editor_kit.py.\n"
        '162 BITMAP "%s"\n'
        '157 BITMAP "%s"\n'
        '161 BITMAP "%s"\n'
        '175 BITMAP "%s"\n' % tuple(os.path.join(objects, name).replace("\\", "/") for name in
                                     ("textmark.bmp", "capmark.bmp", "clipmark.bmp", "importmark.bmp"))).encode("ascii"))
    for folder in FOLDERS:
        os.makedirs(os.path.join(kit, folder), exist_ok=True)
    make_templates.write(kit)


if __name__ == "__main__":
    main(sys.argv[1])
