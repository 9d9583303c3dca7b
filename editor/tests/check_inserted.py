#!/usr/bin/env python3
"""Checks the card editor_embedded_program_test saved after inserting a new
object of the shape server, with tools independent of Wine: the item's
sub-storage "Embedding 1" is of the shape's class and holds the server's
well-formed record (a new shape: its colour and 2540 x 2540 HIMETRIC), and
the "Contents" stream decodes (check_docfile.py's reader) to one COleObj of
100 x 100 page units with that extent and item 1."""
import os
import struct
import sys

import olefile

sys.path.insert(0, os.path.join(os.environ["SUITE_SOURCE_UNIX"], "document", "tests"))
import check_docfile  # noqa: E402

SHAPE = "0ED9A0E3-15D5-416B-BA03-ECE885D46337"
SHAPE_MARK = 0x31504853
NEW_SHAPE_COLOUR = 0xFF8000  # RGB(0, 128, 255) as a COLORREF

path = os.path.join(os.environ["SUITE_TESTOUT_UNIX"], "inserted.crd")
failures = []
if not olefile.isOleFile(path):
    sys.exit("inserted.crd is not a compound file")
with olefile.OleFileIO(path) as ole:
    streams = sorted("/".join(entry) for entry in ole.listdir())
    if "Embedding 1/ShapeData" not in streams:
        failures.append(f"no Embedding 1/ShapeData among {streams}")
    else:
        if ole.getclsid("Embedding 1").upper() != SHAPE:
            failures.append(f"Embedding 1 is of class {ole.getclsid('Embedding 1')}")
        record = ole.openstream("Embedding 1/ShapeData").read()
        if len(record) != 16:
            failures.append(f"the shape's record is {len(record)} bytes")
        elif struct.unpack("<4I", record) != (SHAPE_MARK, NEW_SHAPE_COLOUR, 2540, 2540):
            failures.append(f"the shape's record is {struct.unpack('<4I', record)}")
    try:
        doc = check_docfile.decode_contents(ole.openstream("Contents").read(), {})
    except check_docfile.Malformed as e:
        failures.append(f"Contents: {e}")
        doc = None
if doc is not None:
    if doc["embedded_items"] != 1:
        failures.append(f"{doc['embedded_items']} embedded items")
    objects = [obj for page in doc["pages"] for obj in page["objects"]]
    if len(objects) != 1 or objects[0]["class"] != "COleObj":
        failures.append(f"page objects {objects}")
    else:
        obj = objects[0]
        left, top, right, bottom = obj["rect"]
        if (right - left, bottom - top) != (100, 100) or obj["extent"] != [2540, 2540]:
            failures.append(f"object at {obj['rect']} of extent {obj['extent']}")
        if obj["item"] != {"class": "CDtpClientItem", "item_number": 1, "moniker": 0, "draw_aspect": 1}:
            failures.append(f"item {obj['item']}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
