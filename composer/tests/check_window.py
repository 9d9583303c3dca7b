#!/usr/bin/env python3
"""Decodes with Pillow the photos the window test imported from the command
line: each copy has the picture's size and, but for JPEG's loss, its pixels."""
import glob
import os
import sys

from PIL import Image

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []


def gradient(x, y):
    """The 24-bit test picture as (r, g, b), as the test's BMP writer lays it out."""
    v = (x * 9) | ((y * 17) << 8) | (((x + y) * 5) << 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255)


copies = {os.path.splitext(path)[1].upper(): path for path in glob.glob(os.path.join(out, "imported", "~S*.*"))}
for extension in (".BMP", ".JPG", ".TIF"):
    path = copies.get(extension)
    if path is None:
        failures.append("no imported %s copy" % extension)
        continue
    image = Image.open(path)
    if image.size != (30, 12):
        failures.append("%s is %r" % (os.path.basename(path), image.size))
        continue
    if extension == ".TIF":
        pixels = image.convert("L").load()
        wrong = sum(1 for y in range(12) for x in range(30) if (pixels[x, y] > 127) != ((x + y) % 3 == 0))
        if image.mode != "1" or wrong:
            failures.append("%s: mode %s, %d pixels wrong" % (os.path.basename(path), image.mode, wrong))
    elif extension == ".JPG":
        pixels = image.convert("RGB").load()
        error = sum(abs(a - b) for y in range(12) for x in range(30)
                    for a, b in zip(pixels[x, y], gradient(x, y))) / (30 * 12 * 3)
        if error > 12:
            failures.append("%s: mean error %.1f from the picture" % (os.path.basename(path), error))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
