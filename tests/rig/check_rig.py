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
run, pages = checkkit.postscript_pages(ps)
if run.returncode != 0:
    failures.append(f"Ghostscript failed: {run.stderr[-500:]}")
elif len(pages) != 1:
    failures.append(f"expected one page, Ghostscript saw {len(pages)}")

checkkit.report("check_rig", failures, sys.stdout)
