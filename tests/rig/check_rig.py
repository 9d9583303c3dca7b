#!/usr/bin/env python3
"""Checks what rig_test wrote with tools independent of Wine: olefile reads the
compound file, Ghostscript interprets the printed PostScript."""
import os
import subprocess
import sys

import olefile

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []

cfb = os.path.join(out, "rig.cfb")
if not olefile.isOleFile(cfb):
    failures.append("rig.cfb is not a compound file")
else:
    with olefile.OleFileIO(cfb) as ole:
        if ole.listdir() != [["Contents"]]:
            failures.append(f"unexpected streams {ole.listdir()}")
        elif ole.openstream("Contents").read() != b"rig compound file contents":
            failures.append("Contents stream differs")

ps = os.path.join(out, "page.ps")
with open(ps, "rb") as f:
    head = f.read(4)
if head != b"%!PS":
    failures.append(f"page.ps does not start with %!PS: {head!r}")
run = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", ps],
                     capture_output=True, text=True)
pages = [l for l in run.stderr.splitlines() if l.startswith("%%BoundingBox")]
if run.returncode != 0:
    failures.append(f"Ghostscript failed: {run.stderr[-500:]}")
elif len(pages) != 1:
    failures.append(f"expected one page, Ghostscript saw {len(pages)}")

for f in failures:
    print("check_rig:", f)
sys.exit(1 if failures else 0)
