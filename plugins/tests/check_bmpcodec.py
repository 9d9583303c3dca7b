#!/usr/bin/env python3
"""Reads the BMP files that bmpcodec_test wrote through the plug-in with Pillow and
compares them with what the plug-in read from the fixtures they came from: same
size, the same pixels through the same colour table, the same resolution."""
import os
import sys

import checkkit
from PIL import Image

fixtures = sys.argv[1]
out = checkkit.out_dir()
failures = []
checked = 0


def expected_rgb(bits, size, rows, palette):
    """Top-down RGB pixels of the rows the plug-in delivered (bottom row first)."""
    width, height = size
    stride = (bits * width + 31) // 32 * 4
    pixels = []
    for y in range(height - 1, -1, -1):
        row = rows[y * stride:(y + 1) * stride]
        for x in range(width):
            if bits == 24:
                pixels.append((row[3 * x + 2], row[3 * x + 1], row[3 * x]))
                continue
            if bits == 8:
                index = row[x]
            elif bits == 4:
                index = row[x // 2] >> (4 if x % 2 == 0 else 0) & 15
            else:
                index = row[x // 8] >> (7 - x % 8) & 1
            pixels.append(tuple(palette[3 * index:3 * index + 3]))
    return pixels

for name in sorted(os.listdir(fixtures)):
    if not name.endswith(".expect"):
        continue
    base = name[:-7]
    written = os.path.join(out, base + ".bmp")
    with open(os.path.join(fixtures, name)) as f:
        expect = dict(line.rstrip("\n").split(" ", 1) for line in f if " " in line)
    if int(expect["bitsPerPixel"]) not in (1, 4, 8, 24):
        continue
    if not os.path.exists(written):
        failures.append(f"{base}: not written")
        continue
    checked += 1
    result = Image.open(written)
    size = (int(expect["width"]), int(expect["height"]))
    if result.size != size:
        failures.append(f"{base}: size {result.size} != {size}")
        continue
    palette = bytes.fromhex(expect["palette"])
    want = expected_rgb(int(expect["bitsPerPixel"]), size, bytes.fromhex(expect["rows"]), palette)
    if list(result.convert("RGB").getdata()) != want:
        failures.append(f"{base}: pixels differ")
    if palette:
        got = result.getpalette() if result.mode == "P" else None
        if result.mode == "1":
            got = [0, 0, 0, 255, 255, 255]
        elif result.mode == "L":
            got = [v for i in range(256) for v in (i, i, i)]
        if bytes(got[:len(palette)]) != palette:
            failures.append(f"{base}: colour table {bytes(got[:len(palette)]).hex()} != {palette.hex()}")
    dpi = result.info.get("dpi", (0, 0))
    want = int(expect["xResolution"])
    if round(dpi[0]) != want or round(dpi[1]) != int(expect["yResolution"]):
        failures.append(f"{base}: resolution {dpi} != {want}")
if checked < 10:
    failures.append(f"only {checked} files written back")
checkkit.report("check_bmpcodec", failures, sys.stdout)
