#!/usr/bin/env python3
"""Draws the page list's icons of the preference dialog (32 x 32) into a folder:
wallpaper.ico (a framed landscape), saver.ico (a screen with a slide), source.ico
(a scanner lid)."""
import os
import sys

from PIL import Image, ImageDraw


def save(image, path):
    image.save(path, format="ICO", sizes=[(32, 32)], bitmap_format="bmp")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rectangle((2, 4, 29, 27), fill=(120, 180, 240, 255), outline=(40, 40, 40, 255))
    draw.polygon([(3, 26), (12, 14), (19, 22), (23, 18), (28, 26)], fill=(60, 140, 60, 255))
    draw.ellipse((20, 7, 25, 12), fill=(250, 220, 60, 255))
    save(image, os.path.join(out, "wallpaper.ico"))

    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rectangle((2, 3, 29, 23), fill=(20, 20, 60, 255), outline=(90, 90, 90, 255))
    draw.rectangle((8, 8, 23, 18), fill=(230, 140, 60, 255))
    draw.rectangle((12, 24, 19, 28), fill=(90, 90, 90, 255))
    save(image, os.path.join(out, "saver.ico"))

    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rectangle((2, 14, 29, 26), fill=(200, 200, 200, 255), outline=(60, 60, 60, 255))
    draw.polygon([(2, 14), (6, 6), (29, 6), (29, 14)], fill=(160, 160, 170, 255), outline=(60, 60, 60, 255))
    draw.line((6, 20, 25, 20), fill=(40, 160, 40, 255), width=2)
    save(image, os.path.join(out, "source.ico"))


if __name__ == "__main__":
    main()
