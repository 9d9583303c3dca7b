#!/usr/bin/env python3
"""Compares the picture cardmain showed turned by a quarter (view_turned.bmp,
cut from the screen by pictures_program_test) with ImageMagick's rotation of
the picture file (quarters.bmp) by 90 degrees counterclockwise, scaled to the
same size with Pillow. The turn the other way must not match: the comparison
tells the two directions apart."""
import os
import subprocess
import sys

from PIL import Image, ImageChops, ImageStat


def rotated(source, degrees, out):
    # ImageMagick turns clockwise for positive angles.
    subprocess.run(["convert", source, "-rotate", str(degrees), out], check=True)
    return Image.open(out).convert("RGB")


def mean_difference(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def main():
    folder = os.environ["SUITE_TESTOUT_UNIX"]
    shown = Image.open(os.path.join(folder, "view_turned.bmp")).convert("RGB")
    source = os.path.join(folder, "quarters.bmp")
    counter = rotated(source, -90, os.path.join(folder, "magick_ccw.png")).resize(shown.size, Image.BILINEAR)
    clock = rotated(source, 90, os.path.join(folder, "magick_cw.png")).resize(shown.size, Image.BILINEAR)
    good, wrong = mean_difference(shown, counter), mean_difference(shown, clock)
    if good > 12:
        sys.exit(f"the view differs from ImageMagick's quarter turn by {good:.1f} on average")
    if wrong < 60:
        sys.exit(f"the turn the other way is as close ({wrong:.1f}): the comparison proves nothing")
    print(f"view matches ImageMagick's rotation: mean difference {good:.1f} (the other way {wrong:.1f})")


if __name__ == "__main__":
    main()
