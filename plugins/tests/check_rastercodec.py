#!/usr/bin/env python3
"""Reads the pictures that rastercodec_test wrote through the JPEG, TIFF, PCX and
Targa plug-ins with Pillow and compares them with what the test saved: the same
size and colours (within the tolerance of JPEG), and a 1-bit TIFF saved with
subformat 4 read back as a 1-bit picture."""
import os
import sys

from PIL import Image

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []
checked = {}

for name in sorted(os.listdir(out)):
    if not (name.startswith("out_") and name.endswith(".expect")):
        continue
    base = name[:-7]
    with open(os.path.join(out, name)) as f:
        expect = dict(line.rstrip("\n").split(" ", 1) for line in f if " " in line)
    written = [n for n in os.listdir(out) if n.startswith(base + ".") and not n.endswith(".expect")]
    if len(written) != 1:
        failures.append(f"{base}: written file missing")
        continue
    path = os.path.join(out, written[0])
    ext = written[0].rsplit(".", 1)[1]
    try:
        im = Image.open(path)
        im.load()
    except Exception as error:  # anything Pillow cannot decode is a failure
        failures.append(f"{written[0]}: Pillow cannot read it: {error}")
        continue
    checked[ext] = checked.get(ext, 0) + 1
    size = (int(expect["width"]), int(expect["height"]))
    if im.size != size:
        failures.append(f"{written[0]}: size {im.size} != {size}")
        continue
    got = im.convert("RGB").tobytes()
    want = bytes.fromhex(expect["rgb"])
    worst = max(abs(a - b) for a, b in zip(got, want))
    if worst > int(expect["tolerance"]):
        failures.append(f"{written[0]}: colours differ by up to {worst}")
    if expect["subformat"] == "4":
        compression = im.info.get("compression")
        print(f"check_rastercodec: {written[0]} mode {im.mode}, compression {compression}")
        if im.mode != "1":
            failures.append(f"{written[0]}: a 1-bit TIFF came back as mode {im.mode}")

for ext in ("jpg", "tif", "pcx", "tga"):
    if checked.get(ext, 0) < 2:
        failures.append(f"only {checked.get(ext, 0)} .{ext} files written back")
for f in failures:
    print("check_rastercodec:", f)
sys.exit(1 if failures else 0)
