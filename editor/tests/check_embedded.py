#!/usr/bin/env python3
"""Checks the card editor_embedded_test saved after pasting a picture another
program had copied, with tools independent of Wine: the "Contents" stream is
decoded (check_docfile.py's reader) to the pasted object and its item record,
the item's sub-storage "Embedding 1" is listed with olefile as a static DIB
picture, and Pillow reads the picture's CONTENTS (a BMP file) back."""
import io
import json
import os

from PIL import Image

import embedded_card

PICTURE_DIB = "00000316-0000-0000-C000-000000000046"

out = os.environ["SUITE_TESTOUT_UNIX"]
path = os.path.join(out, "pasted.etg")
with open(path + ".json", encoding="utf-8") as f:
    want = json.load(f)
failures = []
contents, doc = embedded_card.read_card(path, PICTURE_DIB, "CONTENTS", failures)
if contents is not None:
    picture = Image.open(io.BytesIO(contents)).convert("RGB")
    if picture.size != (200, 100):
        failures.append(f"the picture is {picture.size}")
    elif picture.getpixel((20, 50)) != (220, 0, 0) or picture.getpixel((180, 50)) != (0, 0, 230):
        failures.append(f"the picture's pixels are {picture.getpixel((20, 50))}, {picture.getpixel((180, 50))}")
if doc is not None:
    obj = embedded_card.the_object(doc, doc["pages"][want["page"]]["objects"], failures)
    if obj is not None:
        if obj["rect"] != want["rect"] or obj["extent"] != want["extent"]:
            failures.append(f"object at {obj['rect']} of extent {obj['extent']}, not {want['rect']} {want['extent']}")
        embedded_card.check_item(obj, failures)
embedded_card.finish(failures)
