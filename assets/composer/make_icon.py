#!/usr/bin/env python3
"""Writes the composer's program icon: a 32 x 32 picture card with a stamp corner."""
import struct
import sys

SIZE = 32


def pixel(x, y):
    """Colour (b, g, r) of the icon at x, y (y from the top)."""
    if x < 2 or x > 29 or y < 5 or y > 26:
        return None                       # transparent outside the card
    if x in (2, 29) or y in (5, 26):
        return (64, 64, 64)               # card edge
    if 20 <= x <= 26 and 8 <= y <= 15:
        return (40, 40, 200)              # stamp
    if y >= 19:
        return (60, 150, 60)              # meadow
    return (230, 200, 150)                # sky


def icon_bytes():
    rows = []
    mask_rows = []
    for y in reversed(range(SIZE)):       # DIB rows are bottom row first
        row = bytearray()
        mask = 0
        for x in range(SIZE):
            colour = pixel(x, y)
            if colour is None:
                row += bytes((0, 0, 0, 0))
                mask |= 1 << (31 - x)
            else:
                row += bytes(colour) + b"\xff"
        rows.append(bytes(row))
        mask_rows.append(struct.pack(">I", mask))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + b"".join(rows) + b"".join(mask_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    with open(sys.argv[1], "wb") as out:
        out.write(icon_bytes())


if __name__ == "__main__":
    main()
