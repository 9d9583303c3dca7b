#!/usr/bin/env python3
"""Draws the launcher's skin (panel bands, zone pictures, icon, move cursor) and the
installed kit beside the program: Talvowiz.ini and the button pictures in Appinfo.

    make_skin.py <resource folder> <kit folder>
"""
import os
import struct
import sys

from PIL import Image, ImageDraw

PANEL = (40, 56, 88)
EDGE = (18, 26, 44)
LIGHT = (120, 150, 200)


def band(width, height, top_edge, bottom_edge):
    image = Image.new("RGB", (width, height), PANEL)
    draw = ImageDraw.Draw(image)
    draw.line([(0, 0), (0, height - 1)], fill=EDGE, width=2)
    draw.line([(width - 1, 0), (width - 1, height - 1)], fill=EDGE, width=2)
    if top_edge:
        draw.rectangle([0, 0, width - 1, 19], fill=EDGE)
        draw.text((12, 4), "TalvoShuttle", fill=LIGHT)
    if bottom_edge:
        draw.line([(0, height - 1), (width - 1, height - 1)], fill=EDGE, width=2)
    return image


def box(width, height, face, mark, pressed):
    image = Image.new("RGB", (width, height), face)
    draw = ImageDraw.Draw(image)
    high, low = ((60, 60, 60), (230, 230, 230)) if pressed else ((230, 230, 230), (60, 60, 60))
    draw.line([(0, 0), (width - 1, 0)], fill=high)
    draw.line([(0, 0), (0, height - 1)], fill=high)
    draw.line([(0, height - 1), (width - 1, height - 1)], fill=low)
    draw.line([(width - 1, 0), (width - 1, height - 1)], fill=low)
    mark(draw, width, height, 1 if pressed else 0)
    return image


def close_mark(draw, w, h, d):
    draw.line([(4 + d, 4 + d), (w - 5 + d, h - 5 + d)], fill=(0, 0, 0), width=2)
    draw.line([(w - 5 + d, 4 + d), (4 + d, h - 5 + d)], fill=(0, 0, 0), width=2)


def minimise_mark(draw, w, h, d):
    draw.line([(4 + d, h - 5 + d), (w - 5 + d, h - 5 + d)], fill=(0, 0, 0), width=2)


def text_mark(text):
    def mark(draw, w, h, d):
        draw.text((w // 2 - 3 * len(text) + d, h // 2 - 6 + d), text, fill=(0, 0, 0))
    return mark


def icon_image(size, hotspot=None):
    """A device-independent icon or cursor resource file of one 32 x 32 picture."""
    rows, mask_rows = bytearray(), bytearray()
    for y in reversed(range(size)):
        mask = 0
        for x in range(size):
            inside = 3 <= x <= 28 and 6 <= y <= 25
            if hotspot is not None:
                inside = (abs(x - 15) <= 1 and 2 <= y <= 29) or (abs(y - 15) <= 1 and 2 <= x <= 29)
            if inside:
                colour = (255, 255, 255) if hotspot is not None else ((200, 140, 60) if y < 14 else (60, 140, 60))
                rows += bytes((colour[2], colour[1], colour[0]))
            else:
                rows += b"\0\0\0"
                mask |= 1 << (31 - x)
        mask_rows += struct.pack(">I", mask)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    body = header + bytes(rows) + bytes(mask_rows)
    kind = 1 if hotspot is None else 2
    planes, bits = (1, 24) if hotspot is None else hotspot
    directory = struct.pack("<HHH", 0, kind, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, planes, bits, len(body), 22)
    return directory + body


def button(face, label):
    def make(pressed, hover):
        colour = tuple(min(255, c + 40) for c in face) if hover else face
        return box(120, 120, colour, text_mark(label), pressed)
    return make


def main():
    resources, kit = sys.argv[1], sys.argv[2]
    os.makedirs(resources, exist_ok=True)
    os.makedirs(os.path.join(kit, "Appinfo"), exist_ok=True)
    band(640, 85, True, False).save(os.path.join(resources, "skin_top.bmp"))
    band(640, 56, False, False).save(os.path.join(resources, "skin_middle.bmp"))
    band(640, 126, False, True).save(os.path.join(resources, "skin_bottom.bmp"))
    Image.new("RGB", (469, 58), (10, 20, 30)).save(os.path.join(resources, "tips.bmp"))
    face = (200, 200, 200)
    for name, size, mark in (("close", (16, 16), close_mark), ("minimise", (16, 16), minimise_mark),
                             ("preference", (120, 59), text_mark("Preference"))):
        box(size[0], size[1], face, mark, False).save(os.path.join(resources, name + ".bmp"))
        box(size[0], size[1], face, mark, True).save(os.path.join(resources, name + "_down.bmp"))
    with open(os.path.join(resources, "Talvowiz.ico"), "wb") as out:
        out.write(icon_image(32))
    with open(os.path.join(resources, "move.cur"), "wb") as out:
        out.write(icon_image(32, hotspot=(15, 15)))

    buttons = (("wallpaper", (90, 160, 220), "Wallpaper", "internal0",
                "Scan a picture and make it the wallpaper of your desktop", "20, 110, 140, 230"),
               ("saver", (220, 170, 80), "Saver", "internal1",
                "Scan a picture and add it to your screen saver", "170, 110, 290, 230"))
    ini = ["[Applications]", "Count=%d" % len(buttons)]
    for index, (name, _, _, _, _, _) in enumerate(buttons, 1):
        ini.append("App%d=%s" % (index, name))
    for name, colour, label, target, tip, position in buttons:
        make = button(colour, label)
        base = os.path.join(kit, "Appinfo", name.upper())
        make(False, False).save(base + ".BMP", format="BMP")
        make(True, False).save(base + ".DWN", format="BMP")
        make(False, True).save(base + ".SLT", format="BMP")
        ini += ["", "[%s]" % name, "AppOption=0", "AppFormat=0", "AppCommand=",
                "IconFile=%s.BMP" % name.upper(), "AppFile=%s" % target, "AppTips=%s" % tip,
                "AppPosition=%s" % position]
    ini += ["", "[Twain]", "SelDataSource=", "Count=0", ""]
    with open(os.path.join(kit, "Talvowiz.ini"), "w", newline="\r\n") as out:
        out.write("\n".join(ini))


if __name__ == "__main__":
    main()
