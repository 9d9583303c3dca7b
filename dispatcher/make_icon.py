#!/usr/bin/env python3
"""Writes the dispatcher's program icon: a parcel tied with string, 32 x 32."""
import sys

from PIL import Image, ImageDraw


def main():
    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rectangle((3, 8, 28, 27), fill=(196, 150, 90, 255), outline=(90, 60, 30, 255))
    draw.polygon([(3, 8), (9, 3), (31, 3), (28, 8)], fill=(220, 180, 120, 255), outline=(90, 60, 30, 255))
    draw.line((15, 8, 15, 27), fill=(180, 30, 30, 255), width=2)
    draw.line((3, 17, 28, 17), fill=(180, 30, 30, 255), width=2)
    image.save(sys.argv[1], format="ICO", sizes=[(32, 32)], bitmap_format="bmp")


if __name__ == "__main__":
    main()
