#!/usr/bin/env python3
"""Checks the PostScript files print_test wrote, independent of Wine: Ghostscript
renders every page, and each page must show the coloured marks print.json names
for it (a mark is the set of pixels near its colour): centred on the paper, on
its left or right half, absent, half the size of another job's mark, or at a
place given in inches from the paper's edge. The number of pages and the
paper's orientation are checked too."""
import glob
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image

import checkkit

DPI = 36
out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []


def declared_landscape(ps):
    """The printer driver declares a landscape job and turns each page itself."""
    with open(ps, "rb") as f:
        for line in f:
            if line.startswith(b"%%EndComments"):
                break
            if line.startswith(b"%%Orientation:"):
                return b"Landscape" in line
    return False


def render(ps):
    """Every page as the paper is meant to be held: a landscape page turned."""
    landscape = declared_landscape(ps)
    folder = tempfile.mkdtemp(prefix="check_print")
    run = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", f"-r{DPI}",
                          f"-sOutputFile={folder}/page-%03d.png", ps], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"Ghostscript failed on {ps}: {run.stderr[-400:]}")
    pages = [Image.open(p).convert("RGB") for p in sorted(glob.glob(f"{folder}/page-*.png"))]
    return [page.transpose(Image.ROTATE_270) if landscape else page for page in pages]


def find_mark(image, colour):
    """Pixel count, bounding box and centroid of the pixels near a colour."""
    width, height = image.size
    pixels = image.load()
    count = sx = sy = 0
    left, top, right, bottom = width, height, -1, -1
    for y in range(height):
        for x in range(width):
            r, g, b = pixels[x, y]
            if (r - colour[0]) ** 2 + (g - colour[1]) ** 2 + (b - colour[2]) ** 2 > 40 ** 2:
                continue
            count += 1
            sx += x
            sy += y
            left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
    if count == 0:
        return None
    return {"count": count, "box": (left, top, right + 1, bottom + 1), "centre": (sx / count, sy / count)}


def main():
    with open(os.path.join(out, "print.json")) as f:
        jobs = json.load(f)
    widths = {}
    for job in jobs:
        name = job["file"]
        try:
            pages = render(os.path.join(out, name))
        except (RuntimeError, FileNotFoundError) as e:
            failures.append(str(e))
            continue
        if len(pages) != len(job["pages"]):
            failures.append(f"{name}: {len(pages)} pages, expected {len(job['pages'])}")
            continue
        for number, (image, marks) in enumerate(zip(pages, job["pages"]), 1):
            where = f"{name} page {number}"
            width, height = image.size
            landscape = width > height
            if landscape != (job["orientation"] == "landscape"):
                failures.append(f"{where}: {width} x {height}, expected {job['orientation']}")
            for mark in marks:
                found = find_mark(image, mark["colour"])
                if mark.get("absent"):
                    if found and found["count"] > 4:
                        failures.append(f"{where}: colour {mark['colour']} should not be there")
                    continue
                if not found or found["count"] < 20:
                    failures.append(f"{where}: no mark of colour {mark['colour']}")
                    continue
                cx, cy = found["centre"][0] / width, found["centre"][1] / height
                box = found["box"]
                if "centre" in mark:
                    ex, ey = mark["centre"]
                    if abs(cy - ey) > 0.04:
                        failures.append(f"{where}: mark {mark['colour']} at y {cy:.3f}, expected {ey}")
                    if "left" in mark or "right" in mark:
                        if mark.get("left") and not cx < 0.5 or mark.get("right") and not cx > 0.5:
                            failures.append(f"{where}: mark {mark['colour']} at x {cx:.3f} on the wrong half")
                    elif abs(cx - ex) > 0.04:
                        failures.append(f"{where}: mark {mark['colour']} at x {cx:.3f}, expected {ex}")
                if "id" in mark:
                    widths[mark["id"]] = (box[2] - box[0], cx, cy)
                if "scaled_of" in mark:
                    # The same sheet at a page factor: the mark's size and its
                    # distance from the paper's middle scale alike.
                    reference = widths.get(mark["scaled_of"])
                    factor = mark["factor"]
                    size = box[2] - box[0]
                    if reference is None:
                        failures.append(f"{where}: no reference mark {mark['scaled_of']}")
                    else:
                        rsize, rx, ry = reference
                        if abs(size - rsize * factor) > max(2, rsize * 0.06):
                            failures.append(f"{where}: mark {size} px wide, expected {factor} of {rsize}")
                        for axis, now, then in (("x", cx, rx), ("y", cy, ry)):
                            expected = 0.5 + (then - 0.5) * factor
                            if abs(now - expected) > 0.02:
                                failures.append(f"{where}: mark at {axis} {now:.3f}, expected {expected:.3f}")
                if "inches" in mark:
                    expected = [round(v * DPI) for v in mark["inches"]]
                    if any(abs(a - b) > 2 for a, b in zip(box, expected)):
                        failures.append(f"{where}: mark at {box}, expected {expected} ({mark['inches']} in)")
    # A cover shows its two halves symmetric about the paper's middle.
    for job in jobs:
        if job["file"] != "cover.ps":
            continue
        try:
            image = render(os.path.join(out, job["file"]))[0]
        except (RuntimeError, FileNotFoundError, IndexError):
            continue
        marks = [find_mark(image, m["colour"]) for m in job["pages"][0][:2]]
        if all(marks):
            middle = (marks[0]["centre"][0] + marks[1]["centre"][0]) / 2 / image.size[0]
            if abs(middle - 0.5) > 0.03:
                failures.append(f"cover.ps: front and back lie about {middle:.3f}, not the middle")


def finished_pdf(path):
    """The backend has written the whole file once it ends with the PDF's end mark."""
    try:
        with open(path, "rb") as f:
            f.seek(0, os.SEEK_END)
            size = f.tell()
            f.seek(max(0, size - 64))
            return b"%%EOF" in f.read()
    except OSError:
        return False


def check_queue():
    """The job sent to the PDF queue: cups-pdf writes it, as <title>-job_<n>.pdf,
    into the PDF folder of the user who printed."""
    marker = os.path.join(out, "queue.txt")
    if not os.path.exists(marker):
        return
    with open(marker) as f:
        title = f.read().strip()
    folder = os.path.expanduser("~/PDF")
    found = []

    def written():
        nonlocal found
        found = glob.glob(os.path.join(folder, glob.escape(title) + "*-job_*.pdf"))
        return bool(found) and finished_pdf(found[0])

    # The backend writes the file in pieces: it is read once it carries its end mark.
    if not checkkit.wait_until(written, 90):
        failures.append(f"no finished {title}-job_*.pdf in {folder} after 90 s")
        return
    pages = render(found[0])
    if len(pages) != 1 or not find_mark(pages[0], (255, 0, 0)):
        failures.append(f"{found[0]}: expected one page with the red mark, {len(pages)} pages")
    for path in found:
        os.remove(path)


main()
check_queue()
for failure in failures:
    print("check_print:", failure)
sys.exit(1 if failures else 0)
