#!/usr/bin/env python3
"""Reads the compound file that framework_core_test's archive wrote with olefile,
independently of Wine, and checks the archive bytes at the head and tail of its
"Contents" stream (and the raw trailer written after the archive)."""
import os
import struct

import checkkit

failures = []

data = checkkit.contents_stream(os.path.join(checkkit.out_dir(), "graph.stg"), failures)
if data is not None:
    # "before", then a new class CTestGroup (schema 0) and the root group's tag 1
    head = b"\x06before" + struct.pack("<HHH", 0xFFFF, 0, 10) + b"CTestGroup" + struct.pack("<H", 1)
    if not data.startswith(head):
        failures.append(f"Contents starts {data[:len(head)]!r}, not {head!r}")
    if not data.endswith(b"\x05afterTRAILER"):
        failures.append(f"Contents ends {data[-8:]!r}")

checkkit.report("check_core", failures)
