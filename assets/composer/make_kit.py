#!/usr/bin/env python3
"""Writes the composer's data kit: its settings file, the start template and
the pictures the template names, laid out as the composer finds them beside
its program.

    make_kit.py <output folder>
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cardfile  # noqa: E402

CARD_WIDTH, CARD_HEIGHT = 500, 352
FOLDERS = {"CardPath": "Cards", "StampPath": "Stamps", "PhotoPath": "Photos", "FramePath": "Frames",
           "WallPaperPath": "Wallpapers", "TempPath": "Temp", "ThumbPath": "Thumbs"}

SETTINGS = """[CardInfo]
Cardthumb=1
PhotoThumb=1
StampPath=Stamps\\
PhotoPath=Photos\\
FramePath=Frames\\
CardPath=Cards\\
WallPaperPath=Wallpapers\\
TempPath=Temp\\
ThumbPath=Thumbs\\
Template=
BackStyle=0
CardWidth=500
CardHeight=352
CommandLine=

[Status]
Font=Arial
Size=28
Bold=1
Italic=0
Underline=0
Alignment=1

[TextTool]
TextColorID=4
"""


def rows_bottom_first(width, height, pixel, bits):
    """Pixel rows, bottom row first, each padded to 4 bytes."""
    stride = (width * bits + 31) // 32 * 4
    out = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            value = pixel(x, y)
            row += bytes(value) if bits == 24 else bytes((value,))
        out += row + b"\0" * (stride - len(row))
    return bytes(out)


def rows_top_first(width, height, pixel, bits):
    stride = (width * bits + 31) // 32 * 4
    bottom_first = rows_bottom_first(width, height, pixel, bits)
    return b"".join(bottom_first[(height - 1 - y) * stride:(height - y) * stride] for y in range(height))


def sky(x, y):
    """Wallpaper tile: a soft blue with a small cloud dot (b, g, r)."""
    cloud = (x - 20) ** 2 + (y - 10) ** 2 < 20
    return (250, 240, 235) if cloud else (235, 205, 170 + (y * 2) % 30)


def flower(x, y):
    """Stamp picture: a yellow flower on green (b, g, r)."""
    distance = (x - 32) ** 2 + (y - 24) ** 2
    if distance < 40:
        return (40, 160, 230)
    if distance < 260 and (x + y) % 6 < 3:
        return (60, 60, 220)
    return (90, 170, 90)


def stamp_mask(x, y):
    """Perforated stamp outline: opaque inside, holes along the edge."""
    edge = x < 3 or x > 60 or y < 3 or y > 44
    if edge and ((x // 3) + (y // 3)) % 2 == 0:
        return 0
    return 255


def bmp_file(width, height, pixel):
    """A 24-bit BMP file of the picture."""
    rows = rows_bottom_first(width, height, pixel, 24)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 11811, 11811, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    return head + info + rows


def start_template():
    card = cardfile.Card(width=CARD_WIDTH, height=CARD_HEIGHT)
    card.wallpaper_path = "SKY.WPR"
    card.stamp_path = "FLOWER.STP"
    tile_desc = cardfile.Desc.for_picture(3, 32, 32, 24)
    card.tile = cardfile.Picture(tile_desc, rows_bottom_first(32, 32, sky, 24))
    card.stamp = cardfile.Picture(cardfile.Desc.for_picture(3, 64, 48, 24), rows_top_first(64, 48, flower, 24))
    card.stamp_mask = cardfile.Picture(cardfile.Desc.for_picture(3, 64, 48, 8),
                                       rows_top_first(64, 48, stamp_mask, 8))
    card.stamp_rect = (410, 20, 474, 68)
    greeting = cardfile.TextField(
        name="FIELD1", color=0x800000, align=1, rect=(40, 140, 460, 200), lines=["Greetings!"],
        font=cardfile.Font(height=28, weight=700, face="Arial"))
    card.fields = [greeting]
    return card


def main():
    out = sys.argv[1]
    for folder in FOLDERS.values():
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    with open(os.path.join(out, "Glenvo.INI"), "w", newline="\r\n") as settings:
        settings.write(SETTINGS)
    with open(os.path.join(out, "Cards", "GREETING.CTP"), "wb") as template:
        template.write(cardfile.build(start_template()))
    with open(os.path.join(out, "Wallpapers", "SKY.WPR"), "wb") as wallpaper:
        wallpaper.write(bmp_file(32, 32, sky))
    with open(os.path.join(out, "Stamps", "FLOWER.STP"), "wb") as stamp:
        stamp.write(bmp_file(64, 48, flower))


if __name__ == "__main__":
    main()
