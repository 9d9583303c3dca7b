#!/usr/bin/env python3
"""Reads what files_test saved with Pillow and olefile, independent of Wine: the
sheet exported as an 8-bit BMP, PCX, Targa and TIFF, an EPS and a 24-bit JPEG at
100 dots per inch (also under the bare name MYBMP; an A4
card's printable area, 777 x 1069 pixels, with the red mark of its inside page
at its place on the sheet), a landscape sheet exported landscape, the layout gallery's preview of a
card's first page, and a card
saved under a bare name as a compound file with the card extension."""
import os
import sys

import olefile
from PIL import Image

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []

# The inside page lies at (413, 584) on the sheet; the mark at (100, 100)-(200, 150) on it.
MARK = (413 + 150, 584 + 125)


def near(colour, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def check_picture(name, fmt, mode, size, tolerance=None):
    path = os.path.join(out, name)
    try:
        image = Image.open(path)
    except (OSError, FileNotFoundError) as e:
        failures.append(f"{name}: {e}")
        return
    if image.format != fmt or image.mode != mode or image.size != size:
        failures.append(f"{name}: {image.format} {image.mode} {image.size}, expected {fmt} {mode} {size}")
        return
    if tolerance is not None:
        rgb = image.convert("RGB")
        if not near(rgb.getpixel(MARK), (255, 0, 0), tolerance):
            failures.append(f"{name}: {rgb.getpixel(MARK)} at {MARK}, expected red")
        if not near(rgb.getpixel((5, 5)), (255, 255, 255), tolerance):
            failures.append(f"{name}: the sheet's corner is {rgb.getpixel((5, 5))}, expected white")


check_picture("sheet.bmp", "BMP", "P", (777, 1069), 0)
check_picture("sheet.jpg", "JPEG", "RGB", (777, 1069), 40)
check_picture("sheet.pcx", "PCX", "P", (777, 1069), 0)
check_picture("sheet.tga", "TGA", "P", (777, 1069), 0)
check_picture("sheet.tif", "TIFF", "P", (777, 1069), 0)
# A name handed to the save that ends in the three letters, without a dot.
check_picture("MYBMP", "BMP", "P", (777, 1069), 0)
check_picture("sheet.eps", "EPS", "RGB", (777, 1069))  # its size only: one point per pixel
check_picture("wide.bmp", "BMP", "P", (1069, 777))
# Page 0 of a card, 363 x 484 units, in 120 pixels of height.
check_picture("preview.bmp", "BMP", "P", (90, 120))

# Windows names are not case-sensitive; the dialog may add the extension in either case.
cards = [n for n in os.listdir(out) if n.lower() == "birthday.etg"]
card = os.path.join(out, cards[0]) if cards else None
if card is None or not olefile.isOleFile(card):
    failures.append("birthday.ETG is not a compound file")
else:
    with olefile.OleFileIO(card) as ole:
        if not ole.exists("Contents"):
            failures.append("birthday.ETG has no Contents stream")

for failure in failures:
    print("check_files:", failure)
sys.exit(1 if failures else 0)
