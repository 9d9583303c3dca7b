"""Checks the BMP files the picture test wrote: Pillow reads each one with the
pixels of the picture it was made from, and the file header is the one the
writer promises (size field 0, pixels right behind the colour table)."""
import os
import struct
import sys

from PIL import Image

out = os.environ["SUITE_TESTOUT_UNIX"]
fixtures = sys.argv[1]
failures = []

# written file -> (source picture, colour-table entries expected in the file)
pairs = {
    "saved_rgb24.bmp": ("rgb24.bmp", 0),
    "saved_pal8.bmp": ("pal8.bmp", 256),
    "saved_mono.bmp": ("mono.bmp", 2),
    "archived_pal8.bmp": ("pal8.bmp", 256),
    "saved_gap.bmp": (None, 16),
}

for written, (source, colours) in pairs.items():
    path = os.path.join(out, written)
    if not os.path.exists(path):
        failures.append(f"{written} was not written")
        continue
    data = open(path, "rb").read()
    magic, size, r1, r2, off_bits = struct.unpack_from("<2sIHHI", data, 0)
    if magic != b"BM" or size != 0 or r1 or r2:
        failures.append(f"{written}: file header {magic!r} {size} {r1} {r2}")
    if off_bits != 54 + 4 * colours:
        failures.append(f"{written}: pixels at {off_bits}, expected {54 + 4 * colours}")
    got = Image.open(path).convert("RGB")
    if source is None:
        # The gap picture: 4-bit, 4x2, index (x + y) % 16, colour i = (i*16, 0, 255 - i*16).
        expected = [((x + y) * 16, 0, 255 - (x + y) * 16) for y in range(2) for x in range(4)]
        if got.size != (4, 2) or list(got.getdata()) != expected:
            failures.append(f"{written}: pixels {list(got.getdata())}")
        continue
    want = Image.open(os.path.join(fixtures, source)).convert("RGB")
    if got.size != want.size or list(got.getdata()) != list(want.getdata()):
        failures.append(f"{written}: pixels differ from {source}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("written pictures ok")
