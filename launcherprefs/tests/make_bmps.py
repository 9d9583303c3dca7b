"""Writes the BMP files the picture tests read, with Pillow.

Every picture follows a formula the tests know: pixel (x, y), counted from the
top-left corner, has the colour given by the functions below.
"""
import os
import sys

from PIL import Image


def rgb24(x, y):
    return (x * 80 + 10, y * 100 + 20, 7 + x + y)


def pal8_index(x, y):
    return (x + y * 5) % 7


def pal8_colour(i):
    return (i * 30, 255 - i * 30, i * 10)


def mono(x, y):
    return (x + y) % 2


def main(folder):
    os.makedirs(folder, exist_ok=True)
    img = Image.new("RGB", (3, 2))
    img.putdata([rgb24(x, y) for y in range(2) for x in range(3)])
    img.save(os.path.join(folder, "rgb24.bmp"))

    img = Image.new("P", (5, 4))
    palette = []
    for i in range(256):
        palette.extend(pal8_colour(i) if i < 9 else (0, 0, 0))
    img.putpalette(palette)
    img.putdata([pal8_index(x, y) for y in range(4) for x in range(5)])
    img.save(os.path.join(folder, "pal8.bmp"))

    img = Image.new("1", (9, 3))
    img.putdata([255 if mono(x, y) else 0 for y in range(3) for x in range(9)])
    img.save(os.path.join(folder, "mono.bmp"))


if __name__ == "__main__":
    main(sys.argv[1])
