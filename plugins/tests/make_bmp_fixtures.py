#!/usr/bin/env python3
"""Writes the BMP fixtures of bmpcodec_test into the folder given: files made by
Pillow and ImageMagick, and hand-built files of the kinds those tools do not
write (4-bit, 16-bit 5-5-5, RLE4, 12-byte core header, top-down, no file header).
Beside each <name>.bmp goes <name>.expect: what the plug-in must report and the
pixel rows it must deliver, bottom row first, worked out here independently of it
(from Pillow's decoding, or for 16 bits from the expansion c * 255 // 31)."""
import os
import struct
import subprocess
import sys

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def stride(bits, width):
    return (bits * width + 31) // 32 * 4


def pack_rows(rows, bits, width):
    """rows: top row first, lists of indexes (bits 1/4/8) or (r, g, b) (24)."""
    packed = []
    for row in reversed(rows):
        data = bytearray(stride(bits, width))
        for x, v in enumerate(row):
            if bits == 24:
                data[3 * x:3 * x + 3] = bytes((v[2], v[1], v[0]))
            elif bits == 8:
                data[x] = v
            elif bits == 4:
                data[x // 2] |= v << (4 if x % 2 == 0 else 0)
            elif bits == 1:
                data[x // 8] |= v << (7 - x % 8)
        packed.append(bytes(data))
    return b"".join(packed)


def pillow_rows(path):
    """Top-down rows as Pillow decodes them: indexes for paletted files, RGB else."""
    im = Image.open(path)
    w, h = im.size
    if im.mode in ("1", "L", "P"):
        data = list(im.getdata())
        if im.mode == "1":
            data = [1 if v else 0 for v in data]
        return [data[y * w:(y + 1) * w] for y in range(h)], True
    data = list(im.convert("RGB").getdata())
    return [data[y * w:(y + 1) * w] for y in range(h)], False


def expect(name, type_code, width, height, bits, xres, yres, palette, rows_bytes,
           delivered_bits=None):
    lines = [
        f"typeCode {type_code}", f"width {width}", f"height {height}",
        f"bytesPerLine {stride(bits, width)}", f"bitsPerPixel {bits}",
        f"xResolution {xres}", f"yResolution {yres}",
        "palette " + b"".join(bytes(c) for c in palette).hex(),
        "rows " + rows_bytes.hex(),
    ]
    with open(os.path.join(out, name + ".expect"), "w") as f:
        f.write("\n".join(lines) + "\n")


def file_palette(path, count):
    im = Image.open(path)
    pal = im.getpalette() if im.mode == "P" else None
    if im.mode == "1":
        return [(0, 0, 0), (255, 255, 255)]
    if im.mode == "L":
        return [(i, i, i) for i in range(count)]
    return [tuple(pal[3 * i:3 * i + 3]) for i in range(count)]


def from_pillow(name, bits, type_code, colours):
    path = os.path.join(out, name + ".bmp")
    with open(path, "rb") as f:
        ppm = struct.unpack_from("<i", f.read(54), 38)[0]
    dpi = int(ppm / 39.37 + 0.5)
    rows, indexed = pillow_rows(path)
    im = Image.open(path)
    w, h = im.size
    palette = file_palette(path, colours) if colours else []
    out_bits = 24 if bits in (16, 32) else bits
    expect(name, type_code, w, h, bits, dpi, dpi, palette, pack_rows(rows, out_bits, w))


def pattern(w, h, colours):
    return [[(x * 7 + y * 3) % colours for x in range(w)] for y in range(h)]


# --- Pillow-made files -----------------------------------------------------------
im = Image.new("1", (33, 5))
im.putdata([255 if (x + y) % 3 == 0 else 0 for y in range(5) for x in range(33)])
im.save(os.path.join(out, "pillow_1bit.bmp"), dpi=(72, 72))
from_pillow("pillow_1bit", 1, 0, 2)

im = Image.new("P", (17, 6))
im.putpalette([v for i in range(256) for v in (i, 255 - i, (i * 5) % 256)])
im.putdata([v for r in pattern(17, 6, 256) for v in r])
im.save(os.path.join(out, "pillow_8bit.bmp"), dpi=(300, 300))
from_pillow("pillow_8bit", 8, 3, 256)

im = Image.new("P", (9, 4))  # a 20-entry table: colours used 20
im.putpalette([v for i in range(20) for v in (i * 10, i * 3, 200 - i)])
im.putdata([v for r in pattern(9, 4, 20) for v in r])
im.save(os.path.join(out, "pillow_8bit_20colours.bmp"))
from_pillow("pillow_8bit_20colours", 8, 3, 20)

im = Image.new("RGB", (7, 4))
im.putdata([(x * 30, y * 60, (x * y * 11) % 256) for y in range(4) for x in range(7)])
im.save(os.path.join(out, "pillow_24bit.bmp"), dpi=(96, 96))
from_pillow("pillow_24bit", 24, 1, 0)

im = Image.new("RGBA", (5, 3))
im.putdata([(x * 50, y * 90, 17 * x + y, 128) for y in range(3) for x in range(5)])
im.save(os.path.join(out, "pillow_32bit.bmp"))
from_pillow("pillow_32bit", 32, 32, 0)

# --- ImageMagick RLE8 ---------------------------------------------------------------
src = Image.new("P", (40, 7))
src.putpalette([v for i in range(16) for v in (i * 16, 255 - i * 16, 100)])
src.putdata([(x // 6 + y) % 16 if y != 3 else x % 5 for y in range(7) for x in range(40)])
src.save(os.path.join(out, "rle_source.png"))
subprocess.run(["convert", os.path.join(out, "rle_source.png"), "-type", "Palette",
                "-compress", "RLE", "BMP3:" + os.path.join(out, "magick_rle8.bmp")], check=True)
with open(os.path.join(out, "magick_rle8.bmp"), "rb") as f:
    head = f.read(54)
assert struct.unpack_from("<H", head, 28)[0] == 8 and struct.unpack_from("<I", head, 30)[0] == 1, \
    "ImageMagick did not write RLE8"
colours = struct.unpack_from("<I", head, 46)[0] or 256
from_pillow("magick_rle8", 8, 3, colours)


# --- Hand-built files ---------------------------------------------------------------
def bmp_file(info_header, table, pixels, file_header=True):
    offset = 14 + len(info_header) + len(table)
    body = info_header + table + pixels
    if not file_header:
        return body
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body


def info40(w, h, bits, compression=0, used=0, ppm=0, image_size=0):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, image_size, ppm, ppm,
                       used, 0)


def write(name, data):
    with open(os.path.join(out, name + ".bmp"), "wb") as f:
        f.write(data)


def inverted(rows):
    """A white-then-black table is delivered black-then-white: every stored byte,
    padding included, comes out flipped."""
    return bytes(b ^ 0xFF for b in rows)


def quads(palette):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in palette)


# 4 bits, 16 colours, odd width.
pal16 = [(i * 17, 255 - i * 17, i * 8) for i in range(16)]
rows4 = pattern(5, 3, 16)
write("hand_4bit", bmp_file(info40(5, 3, 4, ppm=3780), quads(pal16), pack_rows(rows4, 4, 5)))
expect("hand_4bit", 2, 5, 3, 4, 96, 96, pal16, pack_rows(rows4, 4, 5))

# 16 bits, 5-5-5: two pixels a row, rows of 8 bytes delivered (bytes 6 and 7 untouched).
values = [[0x7FFF, 0x001F], [0x0421, 0x03E0], [0x7C00, 0x0000]]
raw16 = b"".join(struct.pack("<HH", *r) for r in reversed(values))
write("hand_16bit", bmp_file(info40(2, 3, 16), b"", raw16))


def c555(v):
    return tuple((v >> s & 31) * 255 // 31 for s in (10, 5, 0))


expect("hand_16bit", 16, 2, 3, 16, 0, 0, [],
       pack_rows([[c555(v) for v in r] for r in values], 24, 2))

# RLE4 from the byte cases: 05 12 gives 1 2 1 2 1, 02 34 completes the third byte.
rle4 = bytes.fromhex("0512" "0234" "0000"  # row 0 (bottom): 1 2 1 2 1 3 4
                     "0005" "567120 00" "0233" "0000"  # row 1: literal 5 6 7 1 2 (pad), run 3 3
                     "0001")
write("hand_rle4", bmp_file(info40(8, 2, 4, compression=2, used=16), quads(pal16), rle4))
expect("hand_rle4", 2, 8, 2, 4, 0, 0, pal16,
       bytes.fromhex("12121340") + bytes.fromhex("56712330"))

# 12-byte core header, 1 bit, white-then-black table (delivered turned round).
core_rows = [[(x + y) % 2 for x in range(9)] for y in range(6)]
core = struct.pack("<IHHHH", 12, 9, 6, 1, 1)
write("hand_core_1bit", bmp_file(core, bytes((255, 255, 255, 0, 0, 0)),
                                 pack_rows(core_rows, 1, 9)))
expect("hand_core_1bit", 0, 9, 6, 1, 0, 0, [(0, 0, 0), (255, 255, 255)],
       inverted(pack_rows(core_rows, 1, 9)))

# Two-colour tables that are not exactly white-then-black keep their colours and
# pixels: a red-then-blue 1-bit table, and a white-then-black 8-bit table.
rb = [(255, 0, 0), (0, 0, 255)]
write("hand_1bit_red_blue", bmp_file(info40(9, 6, 1), quads(rb), pack_rows(core_rows, 1, 9)))
expect("hand_1bit_red_blue", 0, 9, 6, 1, 0, 0, rb, pack_rows(core_rows, 1, 9))
wb = [(255, 255, 255), (0, 0, 0)]
write("hand_8bit_white_black", bmp_file(info40(9, 6, 8, used=2), quads(wb),
                                        pack_rows(core_rows, 8, 9)))
expect("hand_8bit_white_black", 3, 9, 6, 8, 0, 0, wb, pack_rows(core_rows, 8, 9))
# White-then-black in a 40-byte header: turned round like the core one.
write("hand_1bit_white_black", bmp_file(info40(9, 6, 1), quads(wb), pack_rows(core_rows, 1, 9)))
expect("hand_1bit_white_black", 0, 9, 6, 1, 0, 0, [(0, 0, 0), (255, 255, 255)],
       inverted(pack_rows(core_rows, 1, 9)))

# 12-byte core header, 8 bits, 4-entry table given by colours count 256 -> 3-byte triples.
pal_core = [(i, 2 * i % 256, 255 - i) for i in range(256)]
rows8 = pattern(6, 3, 256)
write("hand_core_8bit", bmp_file(struct.pack("<IHHHH", 12, 6, 3, 1, 8),
                                 b"".join(bytes((b, g, r)) for r, g, b in pal_core),
                                 pack_rows(rows8, 8, 6)))
expect("hand_core_8bit", 3, 6, 3, 8, 0, 0, pal_core, pack_rows(rows8, 8, 6))

# Top-down 24 bits and 8 bits: rows still come out bottom row first.
rgb_rows = [[(x * 40, y * 70, 200 - x * y) for x in range(3)] for y in range(4)]
topdown = b"".join(reversed([pack_rows([r], 24, 3) for r in reversed(rgb_rows)]))
write("hand_topdown_24bit", bmp_file(info40(3, -4, 24), b"", pack_rows(rgb_rows[::-1], 24, 3)))
expect("hand_topdown_24bit", 1, 3, 4, 24, 0, 0, [], pack_rows(rgb_rows, 24, 3))
pal4 = [(10, 20, 30), (40, 50, 60), (70, 80, 90), (200, 210, 220)]
idx_rows = pattern(5, 3, 4)
write("hand_topdown_8bit", bmp_file(info40(5, -3, 8, used=4), quads(pal4),
                                    pack_rows(idx_rows[::-1], 8, 5)))
expect("hand_topdown_8bit", 3, 5, 3, 8, 0, 0, pal4, pack_rows(idx_rows, 8, 5))

# A packed DIB without the file header: the pixels follow the colour table.
write("hand_no_file_header", bmp_file(info40(5, 3, 8, used=4), quads(pal4),
                                      pack_rows(idx_rows, 8, 5), file_header=False))
expect("hand_no_file_header", 3, 5, 3, 8, 0, 0, pal4, pack_rows(idx_rows, 8, 5))

# Cross-check the hand-built files that Pillow reads against its decoding.
for name, bits in (("hand_4bit", 4), ("hand_core_8bit", 8), ("hand_topdown_24bit", 24),
                   ("hand_topdown_8bit", 8)):
    rows, indexed = pillow_rows(os.path.join(out, name + ".bmp"))
    with open(os.path.join(out, name + ".expect")) as f:
        want = dict(l.rstrip("\n").split(" ", 1) for l in f)["rows"]
    w = Image.open(os.path.join(out, name + ".bmp")).size[0]
    assert pack_rows(rows, bits, w).hex() == want, f"{name}: Pillow decodes differently"
print("fixtures written to", out)
