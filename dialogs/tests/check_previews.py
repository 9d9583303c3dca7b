#!/usr/bin/env python3
"""Checks the import previews galleries_test made, with Pillow alone: each
named file in previews/ is a BMP of at most 80 x 80 with its picture's
proportions (the longer side 80), 8 bits per pixel with a colour table, and
shows the picture's colours. previews.txt lists one file a line: its name, the
picture's width and height, and its colours from left to right."""
import os
import sys

from PIL import Image

COLOURS = {"red": (255, 0, 0), "green": (0, 255, 0), "blue": (0, 0, 255)}


def near(a, b, tolerance=24):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def check(folder, name, width, height, colours):
    problems = []
    with Image.open(os.path.join(folder, "previews", name)) as image:
        if image.format != "BMP":
            problems.append(f"{name}: {image.format}, not a BMP")
        if image.mode != "P":
            problems.append(f"{name}: mode {image.mode}, not 8 bits with a colour table")
        w, h = image.size
        if max(w, h) != 80 or min(w, h) < 1:
            problems.append(f"{name}: {w} x {h}, the longer side is not 80")
        want = (80, 80 * height // width) if width > height else (80 * width // height, 80)
        if abs(w - want[0]) > 1 or abs(h - want[1]) > 1:
            problems.append(f"{name}: {w} x {h}, expected about {want[0]} x {want[1]}")
        rgb = image.convert("RGB")
        for n, colour in enumerate(colours):
            x = (2 * n + 1) * w // (2 * len(colours))
            got = rgb.getpixel((x, h // 2))
            if not near(got, COLOURS[colour]):
                problems.append(f"{name}: {got} at ({x}, {h // 2}), expected {colour}")
    return problems


def main():
    folder = os.environ["SUITE_TESTOUT_UNIX"]
    problems = []
    with open(os.path.join(folder, "previews.txt")) as listing:
        for line in listing:
            if not line.strip():
                continue
            name, width, height, colours = line.split()
            problems += check(folder, name, int(width), int(height), colours.split(","))
    if problems:
        sys.exit("\n".join(problems))
    print("import previews: 8-bit BMPs of at most 80 x 80 with their pictures' proportions and colours")


if __name__ == "__main__":
    main()
