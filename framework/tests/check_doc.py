#!/usr/bin/env python3
"""Checks what framework_doc_test wrote with tools independent of Wine: olefile reads
the compound document (one "Contents" stream holding the archive bytes), Ghostscript
counts the pages the print loop sent through the PDF printer's PostScript driver."""
import os
import struct

import checkkit
import olefile

out = checkkit.out_dir()
failures = []

data = checkkit.contents_stream(os.path.join(out, "card.crd"), failures)
if data is not None:
    expected = b"\x05hello" + struct.pack("<i", 7)
    if data != expected:
        failures.append(f"Contents holds {data!r}, not {expected!r}")

# Embedded items: the item list ahead of the document's own data, and one sub-storage
# per item that is not blank, each holding the item's data.
def item_record(number):
    return struct.pack("<IIIHI", 0x100, number, 0, 0, 1)


expected_items = {
    "items.crd": ([1, 2], {1: b"chart", 2: b"formula"}),
    "items-edit.crd": ([2, 3], {2: b"formula", 3: b"sound"}),
    "items-other.crd": ([2, 3], {2: b"formula 2", 3: b"sound"}),
}
for name, (numbers, data) in expected_items.items():
    path = os.path.join(out, name)
    if not olefile.isOleFile(path):
        failures.append(f"{name} is not a compound file")
        continue
    with olefile.OleFileIO(path) as ole:
        entries = sorted(ole.listdir(streams=True, storages=True))
        wanted = sorted([["Contents"]] + [[f"Embedding {n}"] for n in numbers] +
                        [[f"Embedding {n}", "Data"] for n in numbers])
        if entries != wanted:
            failures.append(f"{name}: entries {entries}, not {wanted}")
            continue
        for n in numbers:
            got = ole.openstream(f"Embedding {n}/Data").read()
            if got != data[n]:
                failures.append(f"{name}: Embedding {n} holds {got!r}")
        contents = ole.openstream("Contents").read()
        expected = (struct.pack("<IHHH", len(numbers), 0xFFFF, 0, 12) + b"CCountedItem" + item_record(numbers[0]) +
                    struct.pack("<H", 0x8001) + item_record(numbers[1]) + b"\x09two items")
        if contents != expected:
            failures.append(f"{name}: Contents holds {contents!r}, not {expected!r}")

for name, orientation in (("three.ps", "Portrait"), ("backwards.ps", "Landscape")):
    ps = os.path.join(out, name)
    if not os.path.exists(ps):
        failures.append(f"{name} was not printed")
        continue
    with open(ps, "rb") as f:
        text = f.read().decode("latin-1")
    # The spooler's document name is the title cut to 31 characters.
    if "%%Title: A document whose title is longe\n" not in text.replace("\r\n", "\n"):
        failures.append(f"{name}: document name not cut to 31 characters")
    if f"%%Orientation: {orientation}" not in text:
        failures.append(f"{name}: not {orientation}")
    checkkit.check_page_count(ps, 3, failures)

checkkit.report("check_doc", failures)
