#!/usr/bin/env python3
"""Writes the slide show's class cursor (32 x 32 arrow, hot spot at its tip) as a
.cur file: an icon file whose type is 2 and whose entries carry the hot spot."""
import io
import struct
import sys

from PIL import Image, ImageDraw


def main():
    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.polygon([(0, 0), (0, 20), (5, 15), (9, 23), (12, 22), (8, 14), (14, 14)],
                 fill=(255, 255, 255, 255), outline=(0, 0, 0, 255))
    buffer = io.BytesIO()
    image.save(buffer, format="ICO", sizes=[(32, 32)], bitmap_format="bmp")
    data = bytearray(buffer.getvalue())
    struct.pack_into("<H", data, 2, 2)        # resource type: cursor
    struct.pack_into("<HH", data, 6 + 4, 0, 0)  # hot spot x, y in place of planes, bit count
    with open(sys.argv[1], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
