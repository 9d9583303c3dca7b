#!/usr/bin/env python3
"""Turns the screenshots the test read off the screen (<name>.bmp in its
folder) into the PNGs the README shows, and checks that each one was made and
shows a picture rather than a bare window."""
import os
import sys

import checkkit
from PIL import Image

SHOTS = ["layout_gallery", "editor_card", "print_option", "clipart_gallery", "composer"]


def main():
    out = checkkit.out_dir()
    failures = []
    for name in SHOTS:
        path = os.path.join(out, name + ".bmp")
        if not os.path.exists(path):
            failures.append(f"{name}.bmp was not taken")
            continue
        image = Image.open(path).convert("RGB")
        if image.width < 200 or image.height < 150:
            failures.append(f"{name}: {image.width} x {image.height} is no window")
            continue
        colours = image.getcolors(maxcolors=1 << 16)
        if colours is not None and len(colours) < 16:
            failures.append(f"{name}: only {len(colours)} colours, a blank window")
        image.save(os.path.join(out, name + ".png"), optimize=True)
    checkkit.report("make_pngs", failures)


if __name__ == "__main__":
    sys.exit(main())
