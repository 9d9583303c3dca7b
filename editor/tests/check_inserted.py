#!/usr/bin/env python3
"""Checks the card editor_embedded_program_test saved after inserting a new
object of the shape server, with tools independent of Wine: the item's
sub-storage "Embedding 1" is of the shape's class and holds the server's
well-formed record (a new shape: its colour and 2540 x 2540 HIMETRIC), and
the "Contents" stream decodes (check_docfile.py's reader) to one COleObj of
100 x 100 page units with that extent and item 1."""
import os
import struct

import embedded_card

SHAPE = "0ED9A0E3-15D5-416B-BA03-ECE885D46337"
SHAPE_MARK = 0x31504853
NEW_SHAPE_COLOUR = 0xFF8000  # RGB(0, 128, 255) as a COLORREF

path = os.path.join(os.environ["SUITE_TESTOUT_UNIX"], "inserted.crd")
failures = []
record, doc = embedded_card.read_card(path, SHAPE, "ShapeData", failures)
if record is not None:
    if len(record) != 16:
        failures.append(f"the shape's record is {len(record)} bytes")
    elif struct.unpack("<4I", record) != (SHAPE_MARK, NEW_SHAPE_COLOUR, 2540, 2540):
        failures.append(f"the shape's record is {struct.unpack('<4I', record)}")
if doc is not None:
    obj = embedded_card.the_object(doc, [obj for page in doc["pages"] for obj in page["objects"]], failures)
    if obj is not None:
        left, top, right, bottom = obj["rect"]
        if (right - left, bottom - top) != (100, 100) or obj["extent"] != [2540, 2540]:
            failures.append(f"object at {obj['rect']} of extent {obj['extent']}")
        embedded_card.check_item(obj, failures)
embedded_card.finish(failures)
