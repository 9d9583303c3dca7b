#!/usr/bin/env python3
"""Decodes every scanned BMP file the test left in its output folder (each described
by a .json file beside it) with Pillow and compares its pixels with the test source's
pattern: sample (7x + 13y + 50c) mod 256 for channel c, black-and-white pixels white
where x // 8 + y // 8 is even, palette pixel v coloured (v, 255 - v, v // 2)."""
import glob
import json
import os
import sys

from PIL import Image

TYPE_BW, TYPE_GREY, TYPE_RGB, TYPE_PALETTE = 0, 1, 2, 3


def sample(x, y, c):
    return (7 * x + 13 * y + 50 * c) % 256


def expected(kind, bits, x, y):
    if kind == TYPE_BW:
        return (255, 255, 255) if (x // 8 + y // 8) % 2 == 0 else (0, 0, 0)
    if kind == TYPE_GREY:
        v = sample(x, y, 0)
        return (v, v, v)
    if kind == TYPE_RGB:
        return tuple(sample(x, y, c) for c in range(3))
    v = sample(x, y, 0) & (0x0F if bits == 4 else 0xFF)
    return (v, 255 - v, v // 2)


def check(path):
    with open(path + ".json") as f:
        want = json.load(f)
    image = Image.open(path)
    if image.size != (want["width"], want["height"]):
        return [f"{path}: size {image.size}, expected {(want['width'], want['height'])}"]
    pixels = image.convert("RGB").load()
    for y in range(want["height"]):
        for x in range(want["width"]):
            wanted = expected(want["type"], want["bits"], x, y)
            if pixels[x, y] != wanted:
                return [f"{os.path.basename(path)}: pixel {x},{y} is {pixels[x, y]}, expected {wanted}"]
    return []


out = os.environ["SUITE_TESTOUT_UNIX"]
files = sorted(p[:-5] for p in glob.glob(os.path.join(out, "**", "*.bmp.json"), recursive=True))
failures = []
for path in files:
    failures += check(path)
if not files:
    failures.append("no scanned files described")
for failure in failures:
    print("check_scans:", failure)
print(f"check_scans: {len(files)} files checked")
sys.exit(1 if failures else 0)
