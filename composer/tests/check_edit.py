#!/usr/bin/env python3
"""Checks what the edit test left: the bitmaps Copy put on the clipboard, decoded
by Pillow against the pictures they were copied from, and the card saved after
the Change dialog's choices, against the files that were chosen."""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "composer"))
sys.path.insert(0, HERE)
import cardcomposite  # noqa: E402
import cardfile  # noqa: E402

out = os.environ["SUITE_TESTOUT_UNIX"]
out_win = os.environ["SUITE_TESTOUT"]
install = os.environ["SUITE_INSTALL_UNIX"]
failures = []


def check_copies():
    for bits in (24, 8, 1):
        try:
            copy = Image.open(os.path.join(out, "copy%d.bmp" % bits))
            copy.load()
            source = Image.open(os.path.join(out, "source%d.bmp" % bits))
        except OSError as error:
            failures.append("%d-bit copy: %s" % (bits, error))
            continue
        if copy.size != source.size or copy.mode != source.mode:
            failures.append("%d-bit copy is %s %r, the photo %s %r" % (bits, copy.mode, copy.size, source.mode,
                                                                       source.size))
            continue
        if list(copy.convert("RGB").getdata()) != list(source.convert("RGB").getdata()):
            failures.append("%d-bit copy: its pixels are not the photo's" % bits)


def file_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[10:14], "little")
    return data, offset


def check_changed_card():
    try:
        with open(os.path.join(out, "changed.GLV"), "rb") as f:
            card = cardfile.parse(f.read())
    except (OSError, cardfile.CardFormatError) as error:
        failures.append("changed card: %s" % error)
        return
    for key, folder, name in (("stamp", "stamps", "TALL.STP"), ("photo", "photos", "B.BMP"),
                              ("frame", "frames", "OVAL.FRM"), ("wallpaper", "walls", "CANVAS.WPR")):
        want = "%s\\%s\\%s" % (out_win, folder, name)
        if getattr(card, key + "_path") != want:
            failures.append("%s path %r, expected %r" % (key, getattr(card, key + "_path"), want))

    # The stamp: TALL.STP's rows, top row first, and the tall mask.
    stamp = Image.open(os.path.join(out, "stamps", "TALL.STP")).convert("RGB")
    if (card.stamp.desc.width, card.stamp.desc.height) != stamp.size or card.stamp_mask.desc.width != 88:
        failures.append("stamp %r with mask %r" % (card.stamp.desc, card.stamp_mask.desc))
    else:
        wrong = sum(tuple(card.stamp.pixels[card.stamp.desc.bytes_per_line * y + x * 3:][:3][::-1]) !=
                    stamp.getpixel((x, y)) for y in range(stamp.size[1]) for x in range(stamp.size[0]))
        if wrong:
            failures.append("stamp: %d pixels are not TALL.STP's" % wrong)

    # The photo: B.BMP's 8-bit rows and palette.
    photo = Image.open(os.path.join(out, "photos", "B.BMP"))
    if (card.photo.desc.width, card.photo.desc.height, card.photo.desc.bits_per_pixel) != photo.size + (8,):
        failures.append("photo %r" % (card.photo.desc,))
    else:
        width, height = photo.size
        indexes = [card.photo.pixels[card.photo.desc.bytes_per_line * y + x] for y in range(height)
                   for x in range(width)]
        if indexes != list(photo.getdata()):
            failures.append("photo: its indexes are not B.BMP's")
        # The file's colour table, blue, green, red, 0, follows its 54-byte headers.
        data, _ = file_pixels(os.path.join(out, "photos", "B.BMP"))
        colours = [tuple(data[54 + i * 4:54 + i * 4 + 3][::-1]) for i in range(256)]
        stored = [tuple(entry[:3]) for entry in (card.palette or [])]
        if stored != colours:
            failures.append("photo: its palette is not B.BMP's")

    # The frame: OVAL.FRM's colours, and its opacity turned into transparency.
    oval = Image.open(os.path.join(install, "Frames", "OVAL.FRM")).convert("RGBA")
    width, height = oval.size
    if (card.frame.desc.width, card.frame.desc.height) != (width, height):
        failures.append("frame %r" % (card.frame.desc,))
    else:
        wrong = cardcomposite.frame_differences(card, os.path.join(install, "Frames", "OVAL.FRM"))
        if wrong:
            failures.append("frame: %d pixels differ from OVAL.FRM" % wrong)

    # The wallpaper: the tile stored is CANVAS.WPR's rows.
    data, offset = file_pixels(os.path.join(out, "walls", "CANVAS.WPR"))
    if card.tile.pixels != data[offset:]:
        failures.append("the saved wallpaper tile is not CANVAS.WPR's (%r)" % (card.tile.desc,))


check_copies()
check_changed_card()
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
