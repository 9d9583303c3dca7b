#!/usr/bin/env python3
"""Checks what framework_ole_test saved with tools independent of Wine: olefile
lists each compound file (the "Contents" stream and one "Embedding <n>"
sub-storage per item, marked with its server's class), reads the shape
server's own stream and the picture it cached; Pillow reads the static
picture's CONTENTS as the BMP file it is."""
import io
import os
import struct
import sys

import olefile
from PIL import Image

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []

SHAPE = "0ED9A0E3-15D5-416B-BA03-ECE885D46337"
UNLISTED = "CAB6F6DF-A8EB-4102-AE87-5E3E3E6F0604"
PICTURE_DIB = "00000316-0000-0000-C000-000000000046"


def rgb(r, g, b):  # a COLORREF as the server stores it
    return r | g << 8 | b << 16


def check_shape(name, clsid, colour, cx, cy):
    path = os.path.join(out, name)
    if not olefile.isOleFile(path):
        failures.append(f"{name} is not a compound file")
        return
    with olefile.OleFileIO(path) as ole:
        if ole.getclsid("Embedding 1").upper() != clsid:
            failures.append(f"{name}: Embedding 1 is of class {ole.getclsid('Embedding 1')}")
        data = ole.openstream("Embedding 1/ShapeData").read()
        want = struct.pack("<IIii", 0x31504853, colour, cx, cy)
        if data != want:
            failures.append(f"{name}: ShapeData holds {data.hex()}, not {want.hex()}")
        if not ole.exists("Embedding 1/\x02OlePres000"):
            failures.append(f"{name}: no cached picture in {ole.listdir()}")


check_shape("shape.crd", SHAPE, rgb(220, 0, 0), 10160, 5080)
check_shape("unlisted.crd", UNLISTED, rgb(0, 0, 230), 2500, 2000)

path = os.path.join(out, "static.crd")
if not olefile.isOleFile(path):
    failures.append("static.crd is not a compound file")
else:
    with olefile.OleFileIO(path) as ole:
        if ole.getclsid("Embedding 1").upper() != PICTURE_DIB:
            failures.append(f"static.crd: Embedding 1 is of class {ole.getclsid('Embedding 1')}")
        contents = ole.openstream("Embedding 1/CONTENTS").read()
        if contents[:2] != b"BM":
            failures.append(f"static.crd: CONTENTS starts {contents[:14].hex()}")
        else:
            picture = Image.open(io.BytesIO(contents)).convert("RGB")
            if picture.size != (40, 20):
                failures.append(f"static.crd: picture of {picture.size}")
            elif picture.getpixel((5, 10)) != (220, 0, 0) or picture.getpixel((35, 10)) != (0, 0, 230):
                failures.append(f"static.crd: pixels {picture.getpixel((5, 10))} {picture.getpixel((35, 10))}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
