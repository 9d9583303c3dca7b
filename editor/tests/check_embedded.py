#!/usr/bin/env python3
"""Checks the card editor_embedded_test saved after pasting a picture another
program had copied, with tools independent of Wine: the "Contents" stream is
decoded (check_docfile.py's reader) to the pasted object and its item record,
the item's sub-storage "Embedding 1" is listed with olefile as a static DIB
picture, and Pillow reads the picture's CONTENTS (a BMP file) back."""
import io
import json
import os
import sys

import olefile
from PIL import Image

sys.path.insert(0, os.path.join(os.environ["SUITE_SOURCE_UNIX"], "document", "tests"))
import check_docfile  # noqa: E402

PICTURE_DIB = "00000316-0000-0000-C000-000000000046"

out = os.environ["SUITE_TESTOUT_UNIX"]
path = os.path.join(out, "pasted.etg")
with open(path + ".json", encoding="utf-8") as f:
    want = json.load(f)
failures = []
if not olefile.isOleFile(path):
    sys.exit("pasted.etg is not a compound file")
with olefile.OleFileIO(path) as ole:
    streams = sorted("/".join(entry) for entry in ole.listdir())
    if "Embedding 1/CONTENTS" not in streams:
        failures.append(f"no Embedding 1/CONTENTS among {streams}")
    else:
        if ole.getclsid("Embedding 1").upper() != PICTURE_DIB:
            failures.append(f"Embedding 1 is of class {ole.getclsid('Embedding 1')}")
        contents = ole.openstream("Embedding 1/CONTENTS").read()
        picture = Image.open(io.BytesIO(contents)).convert("RGB")
        if picture.size != (200, 100):
            failures.append(f"the picture is {picture.size}")
        elif picture.getpixel((20, 50)) != (220, 0, 0) or picture.getpixel((180, 50)) != (0, 0, 230):
            failures.append(f"the picture's pixels are {picture.getpixel((20, 50))}, {picture.getpixel((180, 50))}")
    try:
        doc = check_docfile.decode_contents(ole.openstream("Contents").read(), {})
    except check_docfile.Malformed as e:
        failures.append(f"Contents: {e}")
        doc = None
if doc is not None:
    if doc["embedded_items"] != 1:
        failures.append(f"{doc['embedded_items']} embedded items")
    objects = doc["pages"][want["page"]]["objects"]
    if len(objects) != 1 or objects[0]["class"] != "COleObj":
        failures.append(f"page objects {objects}")
    else:
        obj = objects[0]
        if obj["rect"] != want["rect"] or obj["extent"] != want["extent"]:
            failures.append(f"object at {obj['rect']} of extent {obj['extent']}, not {want['rect']} {want['extent']}")
        if obj["item"] != {"class": "CDtpClientItem", "item_number": 1, "moniker": 0, "draw_aspect": 1}:
            failures.append(f"item {obj['item']}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
