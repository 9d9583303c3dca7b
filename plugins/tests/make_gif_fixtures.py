#!/usr/bin/env python3
"""Writes the GIF fixtures of gifcodec_test into the folder given: GIFs made by
Pillow (2, 16 and 256 colours, interlaced and not, with transparency, comment and
loop extensions) and one hand-built file with a local colour table. Beside each
<name>.gif goes <name>.expect: what the plug-in must report and the rows it must
deliver, bottom row first, 4 bits a pixel up to 16 colours and 8 bits above,
worked out from Pillow's decoding."""
import os
import struct
import sys

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def stride(bits, width):
    return (bits * width + 31) // 32 * 4


def pack_rows(rows, bits, width):
    packed = bytearray()
    for row in reversed(rows):
        data = bytearray(stride(bits, width))
        for x, v in enumerate(row):
            if bits == 8:
                data[x] = v
            else:
                data[x // 2] |= (v & 15) << (4 if x % 2 == 0 else 0)
        packed += data
    return bytes(packed)


def describe(name):
    """The .expect of a GIF from its own bytes (table sizes) and Pillow's indexes."""
    path = os.path.join(out, name + ".gif")
    data = open(path, "rb").read()
    flags = data[10]
    table = data[13:13 + 3 * (2 << (flags & 7))] if flags & 0x80 else b""
    colours = len(table) // 3 if table else 2
    # Walk to the image descriptor for a local table and the transparency.
    at = 13 + len(table)
    transparent = -1
    while data[at] == 0x21:
        label = data[at + 1]
        at += 2
        if label == 0xF9 and data[at + 1] & 1:
            transparent = data[at + 4]
        while data[at]:
            at += data[at] + 1
        at += 1
    assert data[at] == 0x2C
    local = data[at + 9]
    if local & 0x80:
        n = 2 << (local & 7)
        table = data[at + 10:at + 10 + 3 * n]
        colours = n
    im = Image.open(path)
    w, h = im.size
    indexes = list(im.getdata())
    rows = [indexes[y * w:(y + 1) * w] for y in range(h)]
    bits = 4 if colours <= 16 else 8
    lines = [
        f"typeCode {2 if bits == 4 else 3}", f"width {w}", f"height {h}",
        f"bytesPerLine {stride(bits, w)}", f"bitsPerPixel {bits}",
        "palette " + table[:3 * colours].hex(), f"transparent {transparent}",
        f"interlaced {1 if local & 0x40 else 0}",
        "rows " + pack_rows(rows, bits, w).hex(),
    ]
    with open(os.path.join(out, name + ".expect"), "w") as f:
        f.write("\n".join(lines) + "\n")


def paletted(w, h, colours, pixel):
    im = Image.new("P", (w, h))
    im.putpalette([v for i in range(colours) for v in ((i * 37) % 256, (i * 91 + 7) % 256, 255 - i)])
    im.putdata([pixel(x, y) % colours for y in range(h) for x in range(w)])
    return im


def save(name, im, **options):
    im.save(os.path.join(out, name + ".gif"), **options)
    describe(name)


save("two_colours", paletted(11, 7, 2, lambda x, y: (x * y + x) // 3), interlace=False)
save("sixteen_colours", paletted(13, 9, 16, lambda x, y: x + 2 * y), interlace=False)
save("sixteen_interlaced", paletted(21, 19, 16, lambda x, y: x * y + y), interlace=True)
save("colours_256_transparent", paletted(37, 23, 256, lambda x, y: x * 7 + y * 13),
     interlace=False, transparency=7, comment=b"a comment in two blocks " * 20, loop=0)
save("colours_256_interlaced", paletted(40, 33, 256, lambda x, y: (x ^ y) * 5 + x),
     interlace=True, transparency=200, loop=3)
# Noise fills the decoder's code table more than once.
seed = 7
noise = []
for _ in range(120 * 90):
    seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
    noise.append(seed >> 16)
save("noise_256", paletted(120, 90, 256, lambda x, y: noise[y * 120 + x]), interlace=False)

# A local colour table of 4 entries behind a global table of 256.
plain = paletted(6, 5, 4, lambda x, y: x + y)
plain.save(os.path.join(out, "local_source.gif"), interlace=False)
data = open(os.path.join(out, "local_source.gif"), "rb").read()
gflags = data[10]
gtable = data[13:13 + 3 * (2 << (gflags & 7))]
at = 13 + len(gtable)
while data[at] == 0x21:
    at += 2
    while data[at]:
        at += data[at] + 1
    at += 1
descriptor = bytearray(data[at:at + 10])
descriptor[9] = 0x80 | ((len(gtable) // 3).bit_length() - 2)
big_global = b"".join(bytes((i, 255 - i, 0)) for i in range(256))
local_file = (data[:10] + bytes((0x87, 0, 0)) + big_global + bytes(descriptor) + gtable
              + data[at + 10:])
with open(os.path.join(out, "local_table.gif"), "wb") as f:
    f.write(local_file)
os.remove(os.path.join(out, "local_source.gif"))
describe("local_table")


# --- A picture crafted against a crowded string table ----------------------------
# A table of 5003 slots probed from a hash with odd increasing steps reaches only
# about half of its slots from one hash value. These pixels fill every slot that
# the probe from one value reaches, then ask for a new string with that hash: an
# encoder with such a table has no free slot for it. The plug-in's table must
# still code the picture whole, and restart only when all 4096 codes are used.
SLOTS = 5003


def probe_slots(start):
    seen, slot, step = set(), start, 1
    for _ in range(SLOTS + 1):
        seen.add(slot)
        slot = (slot + step) % SLOTS
        step += 2
    return seen


def string_hash(ent, c):
    return ((c << 5) ^ ent) % SLOTS


def exhausting_pixels(start=1191):
    reach = probe_slots(start)
    occupied, strings = set(), set()

    def place(ent, c):
        slot, step = string_hash(ent, c), 1
        while slot in occupied:
            slot = (slot + step) % SLOTS
            step += 2
        occupied.add(slot)
        strings.add((ent, c))

    def open_slots_from(p, free):
        return sum(1 for c in range(0, 256, 4) if (p, c) not in strings and string_hash(p, c) in free)

    pixels = [0]
    # Every new pair of pixels is a new string: one table entry each.
    while reach - occupied:
        free = reach - occupied
        p = pixels[-1]
        direct = [c for c in range(256) if (p, c) not in strings and string_hash(p, c) in free]
        choices = direct[::max(1, len(direct) // 24)] if direct else \
            [c for c in range(256) if (p, c) not in strings]
        c = max(choices, key=lambda b: open_slots_from(b, free))
        place(p, c)
        pixels.append(c)
        assert len(strings) < 3838, "the table would restart before it is full"
    for value in (start, start + SLOTS):
        for p in range(256):
            c = (value ^ p) >> 5
            if (value ^ p) & 31 or c > 255 or (p, c) in strings or string_hash(p, c) != start:
                continue
            if pixels[-1] != p:
                if (pixels[-1], p) in strings:
                    continue
                place(pixels[-1], p)
                pixels.append(p)
            pixels.append(c)
            return pixels
    raise AssertionError("no final string")


pixels = exhausting_pixels()
pixels += [0] * (-len(pixels) % 100)
with open(os.path.join(out, "probe_exhaust.raw"), "wb") as f:
    f.write(bytes(pixels))
print("fixtures written to", out)
