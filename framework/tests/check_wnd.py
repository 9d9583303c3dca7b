#!/usr/bin/env python3
"""Reads the compound document framework_wnd_test saved with olefile, independently
of Wine: one "Contents" stream holding the document's archive bytes."""
import os
import struct
import sys

import olefile

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []

path = os.path.join(out, "card.crd")
if not olefile.isOleFile(path):
    failures.append("card.crd is not a compound file")
else:
    with olefile.OleFileIO(path) as ole:
        if ole.listdir() != [["Contents"]]:
            failures.append(f"unexpected streams {ole.listdir()}")
        else:
            data = ole.openstream("Contents").read()
            expected = b"\x05hello" + struct.pack("<i", 7)
            if data != expected:
                failures.append(f"Contents holds {data!r}, not {expected!r}")

for failure in failures:
    print("check_wnd:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
