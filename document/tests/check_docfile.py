#!/usr/bin/env python3
"""Reads the card document_test saved with olefile, independent of Wine and of the
program: the compound file holds one "Contents" stream, which opens with an empty
embedded-item list and the document header, and names every drawing class once."""
import os
import struct
import sys

import olefile

out = os.environ["SUITE_TESTOUT_UNIX"]
path = os.path.join(out, "card.crd")
failures = []

if not olefile.isOleFile(path):
    sys.exit(f"{path} is not a compound file")
with olefile.OleFileIO(path) as ole:
    if ole.listdir() != [["Contents"]]:
        sys.exit(f"unexpected streams {ole.listdir()}")
    data = ole.openstream("Contents").read()

items, version, width, height, kind, subkind = struct.unpack_from("<IHiiHH", data, 0)
at = struct.calcsize("<IHiiHH")
if (items, version, width, height, kind, subkind) != (0, 0x0201, 1169, 827, 2, 3):
    failures.append(f"header {(items, version, width, height, kind, subkind)}")
n = data[at]
at += 1
if n == 0xFF:
    (n,) = struct.unpack_from("<H", data, at)
    at += 2
description = data[at:at + n]
at += n
if description != b"Birthday card":
    failures.append(f"description {description!r}")
reserved, pages = struct.unpack_from("<IH", data, at)
at += 6
if reserved != 0 or pages != 2:
    failures.append(f"reserved {reserved}, {pages} pages")
# The first page: a new class of schema 0 named CDtpPage.
tag, schema, length = struct.unpack_from("<HHH", data, at)
name = data[at + 6:at + 6 + length]
if (tag, schema, name) != (0xFFFF, 0, b"CDtpPage"):
    failures.append(f"first page reference {(tag, schema, name)}")

# Every class is described once; later objects of it refer to its index.
for cls in [b"CDtpPage", b"CGraphObj", b"CCountedLine", b"CDrawPoly", b"CDrawRect", b"CDrawGroup", b"CDrawLine"]:
    described = struct.pack("<HH", 0, len(cls)) + cls
    count = data.count(described)
    if count != 1:
        failures.append(f"{cls.decode()} described {count} times")

if failures:
    sys.exit("\n".join(failures))
print("card.crd: Contents read by olefile as expected")
