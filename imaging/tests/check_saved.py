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

def printed_page(path):
    """The green cut-out printed over a grey field: grey shows through its hole."""
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "page.png")
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r50", "-sDEVICE=png16m",
                        "-o", png, path], check=True)
        img = Image.open(png).convert("RGB")
        img.load()
    px = img.load()
    green = [(x, y) for y in range(img.height) for x in range(img.width)
             if px[x, y][1] > 200 and px[x, y][0] < 60 and px[x, y][2] < 60]
    if not green:
        return ["printed.ps: no green picture on the page"]
    left, right = min(x for x, _ in green), max(x for x, _ in green)
    top, bottom = min(y for _, y in green), max(y for _, y in green)
    problems = []
    # The hole: columns 10..24 and rows 6..15 of the 37 x 23 picture.
    cx = left + (right - left + 1) * 17 // 37
    cy = top + (bottom - top + 1) * 11 // 23
    if any(abs(v - 128) > 12 for v in px[cx, cy]):
        problems.append(f"printed.ps: the hole shows {px[cx, cy]}, not the grey page")
    for x, y in [(left + 1, top + 1), (right - 1, bottom - 1)]:
        if px[x, y][1] < 200:
            problems.append(f"printed.ps: picture corner shows {px[x, y]}")
    # Nothing but page white, the grey field and the green picture: no black
    # mask and no transparent colour at the hole's edges.
    for y in range(img.height):
        for x in range(img.width):
            r, g, b = px[x, y]
            grey = abs(r - 128) <= 12 and abs(g - 128) <= 12 and abs(b - 128) <= 12
            if not (grey or (r, g, b) == (255, 255, 255) or (g > 200 and r < 60 and b < 60)):
                return problems + [f"printed.ps: stray colour {(r, g, b)} at {(x, y)}"]
    return problems


failures += printed_page(os.path.join(folder, "printed.ps"))
for f in failures:
    print("check_saved:", f)
print(f"check_saved: {checked} files read back")
sys.exit(1 if failures or checked < 30 else 0)
