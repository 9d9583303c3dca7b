#!/usr/bin/python3
"""Reads back with Pillow (and Ghostscript for EPS) every file the imaging
test saved, and compares it with the pixels the test expected."""
import os
import subprocess
import sys
import tempfile

from PIL import Image

folder = os.path.join(os.environ["SUITE_TESTOUT_UNIX"], "saved")
failures = []
checked = 0
with open(os.path.join(folder, "manifest.txt")) as manifest:
    for line in manifest:
        name, width, height, tolerance, alpha = line.split()
        width, height, tolerance, alpha = int(width), int(height), int(tolerance), alpha == "1"
        path = os.path.join(folder, name)
        with open(path + ".rgba", "rb") as f:
            want = f.read()
        if name.endswith(".eps"):
            with tempfile.TemporaryDirectory() as tmp:
                png = os.path.join(tmp, "page.png")
                subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r72",
                                "-sDEVICE=png16m", "-o", png, path], check=True)
                img = Image.open(png).convert("RGBA")
                img.load()
        elif name == "save4.pcx":
            # Pillow reads four-plane PCX rows at an unpadded plane width, so
            # an odd byte count per plane (37 pixels) is read by ImageMagick.
            with tempfile.TemporaryDirectory() as tmp:
                png = os.path.join(tmp, "pcx.png")
                subprocess.run(["convert", path, "PNG32:" + png], check=True)
                img = Image.open(png).convert("RGBA")
                img.load()
        else:
            img = Image.open(path).convert("RGBA")
        checked += 1
        if img.size != (width, height):
            failures.append(f"{name}: size {img.size}, want {(width, height)}")
            continue
        got = img.tobytes()
        worst, where = 0, None
        for i in range(0, len(want), 4):
            if want[i + 3] == 0 and not alpha:
                continue  # transparent pixels carry no colour a file must keep
            d = max(abs(got[i + k] - want[i + k]) for k in range(3))
            if alpha and (got[i + 3] == 0) != (want[i + 3] == 0):
                d = 255
            if d > worst:
                worst, where = d, ((i // 4) % width, (i // 4) // width)
        if worst > tolerance:
            failures.append(f"{name}: differs by {worst} at {where}")
for f in failures:
    print("check_saved:", f)
print(f"check_saved: {checked} files read back")
sys.exit(1 if failures or checked < 30 else 0)
