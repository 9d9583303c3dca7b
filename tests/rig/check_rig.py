#!/usr/bin/env python3
"""Checks what rig_test wrote with tools independent of Wine: olefile reads the
compound file, Ghostscript interprets the printed PostScript."""
import os
import sys

import checkkit

out = checkkit.out_dir()
failures = []

contents = checkkit.contents_stream(os.path.join(out, "rig.cfb"), failures)
if contents is not None and contents != b"rig compound file contents":
    failures.append("Contents stream differs")

ps = os.path.join(out, "page.ps")
with open(ps, "rb") as f:
    head = f.read(4)
if head != b"%!PS":
    failures.append(f"page.ps does not start with %!PS: {head!r}")
checkkit.check_page_count(ps, 1, failures)

checkkit.report("check_rig", failures, sys.stdout)
