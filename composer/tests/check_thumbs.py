#!/usr/bin/env python3
"""Reads the thumbnail index and thumbnail files the thumbnail test left in
"cycle" and checks them against the file layouts, then makes each thumbnail
again from its source BMP and compares the pixels."""
import os
import re
import struct
import sys

OUT = os.environ["SUITE_TESTOUT_UNIX"]
CACHE = os.path.join(OUT, "cycle")
SOURCES = os.path.join(OUT, "sources")
failures = []

# Threshold of the ordered dither: row x mod 8, column y mod 8.
D = [
    [0, 38, 9, 47, 2, 40, 11, 50],
    [25, 12, 35, 22, 27, 15, 37, 24],
    [6, 44, 3, 41, 8, 47, 5, 43],
    [31, 19, 28, 15, 34, 21, 31, 18],
    [1, 39, 11, 49, 0, 39, 10, 48],
    [27, 14, 36, 23, 26, 13, 35, 23],
    [7, 46, 4, 43, 7, 45, 3, 42],
    [33, 20, 30, 17, 32, 19, 29, 16],
]
MISSING = {(51, 255, 0): (0, 255, 0), (0, 255, 51): (0, 255, 0), (51, 0, 255): (0, 0, 255), (0, 51, 255): (0, 0, 255)}
GRAYS = [4, 8, 12, 17, 22, 28, 34, 41, 57, 66, 77, 85, 95, 119, 128, 129, 134, 150, 178, 192, 193, 203, 215,
         221, 227, 234, 241, 248]
EXTRAS = [(128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 220, 192),
          (166, 202, 240), (255, 251, 240), (160, 160, 164), (129, 0, 0), (0, 129, 0), (129, 129, 0), (0, 0, 129),
          (129, 0, 129), (0, 129, 129)]


def fixed_palette():
    cube = {(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)} - set(MISSING)
    return cube | {(v, v, v) for v in GRAYS} | set(EXTRAS)


def read_bmp(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    used, = struct.unpack_from("<I", data, 46)
    colours = used or (1 << bits if bits <= 8 else 0)
    table = [tuple(data[54 + 4 * i:54 + 4 * i + 3][::-1]) for i in range(colours)]
    stride = (width * bits + 31) // 32 * 4
    rows = [data[offset + y * stride:offset + (y + 1) * stride] for y in range(height)]  # bottom row first
    return width, height, bits, table, rows


def expected_pixels(source, table):
    width, height, bits, src_table, rows = read_bmp(source)
    step = max((width + 79) // 80, (height + 79) // 80)
    tw, th = width // step, height // step
    index = {colour: i for i, colour in enumerate(table)}
    out = []
    for r in range(th):
        row = rows[r * step]
        line = []
        for c in range(tw):
            x = c * step
            if bits == 8:
                line.append(row[x])
            elif bits == 24:
                b, g, rd = row[3 * x:3 * x + 3]
                t = D[c % 8][r % 8]
                q = tuple(51 * (v // 51 + (1 if v % 51 > t else 0)) for v in (rd, g, b))
                line.append(index.get(MISSING.get(q, q), -1))
            elif bits == 1:
                line.append(255 if row[x // 8] >> (7 - x % 8) & 1 else 0)
        out.append(line)
    return (tw, th, bits, src_table), out


def check_thumb(name, path, source):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        failures.append("%s: no BM signature" % name)
        return
    size, reserved, offset, header = struct.unpack_from("<IIII", data, 2)
    width, height, planes, bits, compression, image, xres, yres, used, important = struct.unpack_from(
        "<iiHHIIiiII", data, 18)
    rb = (width + 3) // 4 * 4
    fields = {"file size": (size, rb * height + 1078), "actual size": (len(data), rb * height + 1078),
              "reserved": (reserved, 0), "offset": (offset, 1078), "header": (header, 40), "planes": (planes, 1),
              "bits": (bits, 8), "compression": (compression, 0), "image size": (image, rb * height),
              "resolution": ((xres, yres), (2834, 2834)), "colours": ((used, important), (0, 0))}
    for what, (got, want) in fields.items():
        if got != want:
            failures.append("%s: %s is %r, expected %r" % (name, what, got, want))
    if not (0 < width <= 80 and 0 < height <= 80):
        failures.append("%s: %dx%d is no thumbnail" % (name, width, height))
    if any(data[54 + 4 * i + 3] for i in range(256)):
        failures.append("%s: colour table reserved bytes are set" % name)
    table = [tuple(data[54 + 4 * i:54 + 4 * i + 3][::-1]) for i in range(256)]
    (tw, th, src_bits, src_table), want = expected_pixels(source, table)
    if (width, height) != (tw, th):
        failures.append("%s: %dx%d, expected %dx%d" % (name, width, height, tw, th))
        return
    if src_bits == 8:
        if table != src_table:
            failures.append("%s: colour table is not the picture's palette" % name)
    else:
        if set(table) != fixed_palette() or table[0] != (0, 0, 0) or table[255] != (255, 255, 255):
            failures.append("%s: colour table is not the fixed thumbnail palette" % name)
    for r in range(th):
        got = list(data[1078 + r * rb:1078 + r * rb + tw])
        if got != want[r]:
            failures.append("%s: row %d is %r, expected %r" % (name, r, got[:12], want[r][:12]))
            break
        if any(data[1078 + r * rb + tw:1078 + (r + 1) * rb]):
            failures.append("%s: padding of row %d is not zero" % (name, r))


def main():
    index = open(os.path.join(CACHE, "THUMBTAB.LIB"), "rb").read()
    if index[:4] != b"TH\0\0":
        failures.append("index header starts %r" % index[:4])
    count, = struct.unpack_from("<I", index, 4)
    if len(index) != 8 + 513 * count:
        failures.append("index of %d entries is %d bytes" % (count, len(index)))
    letters = {"photo24.bmp": "P", "photo8.bmp": "P", "line1.bmp": "P", "frame.bmp": "F", "stamp.bmp": "S"}
    seen = set()
    for i in range(count):
        entry = index[8 + 513 * i:8 + 513 * (i + 1)]
        if entry[0] != 0:
            failures.append("entry %d: flag %d" % (i, entry[0]))
        source_field, thumb_field = entry[1:257], entry[257:513]
        if b"\0" not in source_field or b"\0" not in thumb_field:
            failures.append("entry %d: unterminated path" % i)
            continue
        source = source_field.split(b"\0")[0].decode("latin-1")
        thumb = thumb_field.split(b"\0")[0].decode("latin-1")
        if any(thumb_field[len(thumb):]) or any(source_field[len(source):]):
            failures.append("entry %d: bytes after a path's end" % i)
        source_name = source.split("\\")[-1]
        thumb_name = thumb.split("\\")[-1]
        seen.add(source_name)
        letter = letters.get(source_name)
        if not letter or not re.fullmatch(r"~%s[0-9A-F]{6}\.THM" % letter, thumb_name):
            failures.append("entry %d: %s -> %s" % (i, source, thumb))
            continue
        check_thumb(thumb_name, os.path.join(CACHE, thumb_name), os.path.join(SOURCES, source_name))
    if seen != set(letters):
        failures.append("index holds %s" % sorted(seen))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


sys.exit(main())
