#!/usr/bin/env python3
"""Draws the composer's bitmap resources into a folder.

24-bit pictures without a colour table: the command buttons (normal, hover and
pressed, 43 x 38), the desk panel's buttons and list headers (110 x 27, their
captions drawn with Pillow's built-in font), the backgrounds of the main window
and the command bar (100 x 67), the frame tiles (10 x 10), the text tool bar's
button glyphs (16 x 16) and the TrueType mark of its face list (12 x 12). 8-bit pictures with a grey ramp: the
two postage-stamp masks (97 x 88 and 88 x 97), 255 inside the stamp, 0 outside
and grey along the perforated edge. Also the pointing-finger cursor and the canvas's open-hand cursor.
"""
import struct
import sys
from pathlib import Path


def bmp24(width, height, pixel):
    """pixel(x, y) -> (r, g, b), y from the top."""
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows += row + bytes(stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40)
    return head + info + bytes(rows)


def bmp8grey(width, height, value):
    """value(x, y) -> 0..255, y from the top."""
    stride = (width + 3) & ~3
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytes(value(x, y) for x in range(width))
        rows += row + bytes(stride - len(row))
    table = b"".join(bytes((i, i, i, 0)) for i in range(256))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    offset = 14 + 40 + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + table + bytes(rows)


# Command buttons: Open, Save, Scan, Print, Mail, each with its own glyph colour.
GLYPHS = [(200, 160, 40), (40, 90, 200), (60, 160, 60), (90, 90, 90), (200, 60, 60)]
FACES = {"normal": (192, 192, 192), "hover": (224, 224, 240), "pressed": (160, 160, 160)}


def button(index, state):
    face = FACES[state]
    glyph = GLYPHS[index]

    def pixel(x, y):
        if state != "normal" and (x in (0, 42) or y in (0, 37)):
            return (255, 255, 255) if (state == "hover") == (x == 0 or y == 0) else (64, 64, 64)
        shift = 1 if state == "pressed" else 0
        gx, gy = x - shift, y - shift
        if 12 <= gx <= 30 and 6 <= gy <= 24:
            border = gx in (12, 30) or gy in (6, 24)
            return (0, 0, 0) if border else glyph
        if 8 <= gx <= 34 and 28 <= gy <= 31 and (gx - 8) % 6 < 4:
            return (0, 0, 0)   # a caption-like bar under the glyph
        return face
    return bmp24(43, 38, pixel)


def background(base):
    def pixel(x, y):
        shade = ((x // 10 + y // 10) % 2) * 12
        return tuple(max(0, c - shade) for c in base)
    return bmp24(100, 67, pixel)


def frame_tile(index):
    def pixel(x, y):
        light = 224 - index * 12
        if (x + y + index) % 5 == 0:
            return (96, 64, 32)
        return (light, light - 24, light - 64)
    return bmp24(10, 10, pixel)


def stamp_mask(width, height):
    """Perforated postage-stamp outline: round holes along a solid body."""
    step = 8

    def value(x, y):
        edge = min(x, y, width - 1 - x, height - 1 - y)
        if edge >= 4:
            return 255
        # Distance to the nearest hole centre on the nearer edge.
        along = x if min(y, height - 1 - y) <= min(x, width - 1 - x) else y
        hole = abs((along % step) - step // 2)
        if hole <= 1 and edge <= 2:
            return 0
        if hole <= 2 and edge <= 3:
            return 128
        return 255 if edge >= 2 else 192
    return bmp8grey(width, height, value)


DESK_CAPTIONS = ["Templates", "Stamps", "Photos", "Frames", "Wallpapers", "Add Text"]
DESK_FACES = {"normal": ((192, 192, 192), (0, 0, 0)), "pressed": ((96, 96, 160), (255, 255, 255)),
              "hover": ((224, 224, 240), (0, 0, 160))}


def desk_bitmap(caption, face, ink, sunken):
    """A 110 x 27 desk button or list header with its caption centred."""
    from PIL import Image, ImageDraw
    image = Image.new("RGB", (110, 27), face)
    draw = ImageDraw.Draw(image)
    light, dark = ((64, 64, 64), (255, 255, 255)) if sunken else ((255, 255, 255), (64, 64, 64))
    draw.line([(0, 26), (0, 0), (109, 0)], fill=light)
    draw.line([(109, 1), (109, 26), (1, 26)], fill=dark)
    left, top, right, bottom = draw.textbbox((0, 0), caption)
    draw.text(((110 - (right - left)) // 2 + (1 if sunken else 0), (27 - (bottom - top)) // 2), caption, fill=ink)
    pixels = image.load()
    return bmp24(110, 27, lambda x, y: pixels[x, y])


def hand_cursor():
    """32 x 32 monochrome cursor: an open hand, hot spot in the palm."""
    shape = [
        "      XX        ",
        "   XX X.X XX    ",
        "  X..XX.XX..X   ",
        "  X..X..X..X.X  ",
        "   X.X..X..X..X ",
        "   X.X..X..X..X ",
        " XXX.........X.X",
        "X..X...........X",
        "X...X..........X",
        " X.............X",
        "  X...........X ",
        "   X..........X ",
        "    X........X  ",
        "     X.......X  ",
        "     XXXXXXXXX  ",
    ]
    return cursor_file(shape, 8, 8)


def cursor_file(shape, hot_x, hot_y):
    xor_rows, and_rows = [], []
    for y in reversed(range(32)):
        line = shape[y] if y < len(shape) else ""
        xor_bits = and_bits = 0
        for x in range(32):
            ch = line[x] if x < len(line) else " "
            if ch == " ":
                and_bits |= 1 << (31 - x)
            elif ch == ".":
                xor_bits |= 1 << (31 - x)
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0)
    table = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + table + b"".join(xor_rows) + b"".join(and_rows)
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    return head + entry + image


def finger_cursor():
    """32 x 32 monochrome cursor: a pointing hand, hot spot at the finger tip."""
    shape = [
        "     XX     ",
        "    X..X    ",
        "    X..X    ",
        "    X..X    ",
        "    X..XXX  ",
        "    X..X..XX",
        " XX X..X..X.X",
        "X..XX.......X",
        "X...X.......X",
        " X..........X",
        "  X.........X",
        "  X........X ",
        "   X.......X ",
        "    X.....X  ",
        "    XXXXXXX  ",
    ]
    xor_rows, and_rows = [], []
    for y in reversed(range(32)):
        line = shape[y] if y < len(shape) else ""
        xor_bits = and_bits = 0
        for x in range(32):
            ch = line[x] if x < len(line) else " "
            if ch == " ":
                and_bits |= 1 << (31 - x)          # transparent
            elif ch == ".":
                xor_bits |= 1 << (31 - x)          # white
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0)
    table = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + table + b"".join(xor_rows) + b"".join(and_rows)
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 2, 0, 5, 0, len(image), 6 + 16)
    return head + entry + image


# The text tool bar's buttons, 16 x 16 glyphs on the button face: Bold, Italic,
# Underline, the three alignments and the apply check mark.
TOOL_GLYPHS = {
    302: ["", "", "  XXXXXXX", "   XX   XX", "   XX   XX", "   XX   XX", "   XXXXXX", "   XX   XX",
          "   XX    XX", "   XX    XX", "   XX   XX", "  XXXXXXXX"],
    303: ["", "", "      XXXXX", "        XX", "        XX", "       XX", "       XX", "      XX",
          "      XX", "     XX", "     XX", "   XXXXX"],
    304: ["", "", "  XXX   XXX", "   X     X", "   X     X", "   X     X", "   X     X", "   X     X",
          "   X     X", "    XXXXX", "", "  XXXXXXXXXXX"],
    305: ["", "", "  XXXXXXXXXXX", "", "  XXXXXXX", "", "  XXXXXXXXXXX", "", "  XXXXXXX", "",
          "  XXXXXXXXXXX", "", "  XXXXXXX"],
    306: ["", "", "  XXXXXXXXXXX", "", "    XXXXXXX", "", "  XXXXXXXXXXX", "", "    XXXXXXX", "",
          "  XXXXXXXXXXX", "", "    XXXXXXX"],
    307: ["", "", "  XXXXXXXXXXX", "", "      XXXXXXX", "", "  XXXXXXXXXXX", "", "      XXXXXXX", "",
          "  XXXXXXXXXXX", "", "      XXXXXXX"],
    309: ["", "", "", "            XX", "           XX", "          XX", "  XX     XX", "   XX   XX",
          "    XX XX", "     XXX", "      X"],
}


def tool_glyph(rows, ink=(0, 0, 0), face=(192, 192, 192)):
    def pixel(x, y):
        line = rows[y] if y < len(rows) else ""
        return ink if x < len(line) and line[x] == "X" else face
    return bmp24(16, 16, pixel)


TT_MARK = ["", " XXXXX", "   X", "   X XXXXX", "   X   X", "   X   X", "       X", "       X", "       X"]


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for index in range(5):
        for state, base in (("normal", 110), ("pressed", 130), ("hover", 150)):
            (out / f"bitmap{base + index}.bmp").write_bytes(button(index, state))
    (out / "bitmap210.bmp").write_bytes(background((200, 200, 208)))
    (out / "bitmap211.bmp").write_bytes(background((176, 184, 200)))
    for index in range(8):
        (out / f"bitmap{380 + index}.bmp").write_bytes(frame_tile(index))
    (out / "bitmap200.bmp").write_bytes(stamp_mask(97, 88))
    (out / "bitmap201.bmp").write_bytes(stamp_mask(88, 97))
    (out / "finger.cur").write_bytes(finger_cursor())
    (out / "hand.cur").write_bytes(hand_cursor())
    for number, rows in TOOL_GLYPHS.items():
        (out / f"bitmap{number}.bmp").write_bytes(tool_glyph(rows))
    # The TrueType mark beside a face name: on white, and on the navy of a chosen entry.
    (out / "bm_ttfont.bmp").write_bytes(bmp24(12, 12, lambda x, y: (128, 128, 128) if (
        y < len(TT_MARK) and x < len(TT_MARK[y]) and TT_MARK[y][x] == "X") else (255, 255, 255)))
    (out / "bm_ttfont_x.bmp").write_bytes(bmp24(12, 12, lambda x, y: (255, 255, 255) if (
        y < len(TT_MARK) and x < len(TT_MARK[y]) and TT_MARK[y][x] == "X") else (0, 0, 128)))
    for index, caption in enumerate(DESK_CAPTIONS, start=1):
        for state, base in (("normal", 114), ("pressed", 134), ("hover", 154)):
            face, ink = DESK_FACES[state]
            (out / f"bitmap{base + index}.bmp").write_bytes(desk_bitmap(caption, face, ink, state == "pressed"))
        if index <= 5:
            (out / f"bitmap{189 + index}.bmp").write_bytes(desk_bitmap(caption, (0, 0, 128), (255, 255, 255), False))


if __name__ == "__main__":
    main()
