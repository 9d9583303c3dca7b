#!/usr/bin/env python3
"""Builds the editor's clip-art packs and backdrop pictures, and packs for tests.

    make_clipart.py <output folder>

A pack is an index file of 24-byte records (a name of up to 16 bytes,
NUL-padded, then the little-endian offset and length of the member in the data
file) and a data file holding the members back to back. Metafile pack members
are the mark 12 34 56 78 followed by a Windows metafile; bitmap pack members
are whole BMP files.

<output>/clipart/: installed beside cardmain.exe:
  PACKCWM.DAT, CWMIDX.DAT  the vector clip art and page frames (metafile pack);
  PACKBMP.DAT, BMPIDX.DAT  their gallery thumbnails and those of the backdrops
                           (the default bitmap pack), at most 80 x 80;
  SKY.BMP, PAPER.BMP, DOTS.BMP  the backdrop pictures.
The categories that list them are CATEGORIES below; make_editor_kit.py writes
them into the configuration file.

<output>/packtests/: packs the document tests read, one folder per case, each
with a pack of the default names or the base name PACK (.BIX and .BPK).
"""
import os
import struct
import sys

MARK = bytes((0x12, 0x34, 0x56, 0x78))


# ---- packs

def index_record(name, offset, length):
    raw = name if isinstance(name, bytes) else name.encode("ascii")
    if len(raw) > 16:
        raise ValueError("pack names hold at most 16 bytes: %r" % name)
    return raw.ljust(16, b"\0") + struct.pack("<II", offset & 0xFFFFFFFF, length & 0xFFFFFFFF)


def pack(members, index_tail=b""):
    """(index bytes, data bytes) for members given as (name, bytes) or as
    (name, bytes, offset, length) where offset or length may be None for the
    place and size the bytes really take."""
    index, data = b"", b""
    for member in members:
        name, body = member[0], member[1]
        offset = member[2] if len(member) > 2 and member[2] is not None else len(data)
        length = member[3] if len(member) > 3 and member[3] is not None else len(body)
        index += index_record(name, offset, length)
        data += body
    return index + index_tail, data


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_pack(index_path, data_path, members, index_tail=b""):
    index, data = pack(members, index_tail)
    write(index_path, index)
    write(data_path, data)


# ---- pictures

def bmp_file(width, height, pixel):
    """A 24-bit BMP file; pixel(x, y) with y from the top gives (r, g, b)."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = b"".join(bytes(pixel(x, y)[::-1]) for x in range(width))
        rows.append(row + b"\0" * (stride - len(row)))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


class Metafile:
    """A Windows metafile (memory type) built record by record."""

    def __init__(self, width, height):
        self.records = []
        self.objects = 0
        self.record(0x20B, 0, 0)              # SETWINDOWORG y, x
        self.record(0x20C, height, width)     # SETWINDOWEXT y, x

    def record(self, function, *params):
        words = [p & 0xFFFF for p in params]
        self.records.append(struct.pack("<IH", 3 + len(words), function) + struct.pack("<%dH" % len(words), *words))

    def brush(self, colour):
        r, g, b = colour
        self.record(0x2FC, 0, r | g << 8, b, 0)   # CREATEBRUSHINDIRECT solid
        self.record(0x12D, self.objects)          # SELECTOBJECT
        self.objects += 1                         # each object keeps its slot to the end
        return self

    def pen(self, colour, width=1):
        r, g, b = colour
        self.record(0x2FA, 0, width, 0, r | g << 8, b)  # CREATEPENINDIRECT solid
        self.record(0x12D, self.objects)
        self.objects += 1
        return self

    def polygon(self, points):
        flat = [c for p in points for c in p]
        self.record(0x324, len(points), *flat)
        return self

    def rectangle(self, left, top, right, bottom):
        self.record(0x41B, bottom, right, top, left)
        return self

    def ellipse(self, left, top, right, bottom):
        self.record(0x418, bottom, right, top, left)
        return self

    def bits(self):
        body = b"".join(self.records) + struct.pack("<IH", 3, 0)
        total_words = (18 + len(body)) // 2
        largest = max(len(r) for r in self.records + [struct.pack("<IH", 3, 0)]) // 2
        header = struct.pack("<HHHIHIH", 1, 9, 0x300, total_words, self.objects, largest, 0)
        return header + body


def star_points(cx, cy, outer, inner, count=5):
    import math
    points = []
    for i in range(count * 2):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi / 2 + i * math.pi / count
        points.append((int(round(cx + radius * math.cos(angle))), int(round(cy - radius * math.sin(angle)))))
    return points


def clip_sun():
    m = Metafile(200, 200).pen((200, 120, 0), 2).brush((255, 200, 0))
    m.polygon(star_points(100, 100, 95, 60, 12))
    m.brush((255, 240, 0)).ellipse(50, 50, 150, 150)
    return m.bits()


def clip_heart():
    m = Metafile(200, 180).pen((128, 0, 0)).brush((220, 0, 40))
    m.ellipse(10, 10, 105, 100).ellipse(95, 10, 190, 100)
    m.polygon([(14, 70), (186, 70), (100, 175)])
    return m.bits()


def clip_star():
    m = Metafile(200, 190).pen((0, 0, 128), 2).brush((80, 120, 255))
    m.polygon(star_points(100, 100, 95, 38))
    return m.bits()


def clip_tree():
    m = Metafile(160, 220).pen((60, 30, 0)).brush((120, 70, 20)).rectangle(68, 150, 92, 215)
    m.pen((0, 80, 0)).brush((30, 150, 30)).polygon([(80, 5), (150, 155), (10, 155)])
    return m.bits()


def frame_plain():
    m = Metafile(300, 400).pen((90, 50, 10)).brush((160, 100, 40))
    m.polygon([(0, 0), (300, 0), (300, 400), (0, 400), (0, 0), (30, 30), (30, 370), (270, 370), (270, 30), (30, 30)])
    return m.bits()


def frame_double():
    m = Metafile(300, 400).pen((0, 0, 90)).brush((0, 60, 160))
    m.polygon([(0, 0), (300, 0), (300, 400), (0, 400), (0, 0), (15, 15), (15, 385), (285, 385), (285, 15), (15, 15)])
    m.brush((120, 160, 255))
    m.polygon([(25, 25), (275, 25), (275, 375), (25, 375), (25, 25), (40, 40), (40, 360), (260, 360), (260, 40), (40, 40)])
    return m.bits()


def sky(x, y, width=240, height=180):
    v = y * 255 // height
    return (60 + v // 3, 120 + v // 3, 255 - v // 4)


def paper(x, y):
    v = 235 + ((x * 7 + y * 13 + (x * y) % 11) % 15)
    return (v, v - 6, v - 20)


def dots(x, y):
    return (200, 40, 60) if (x % 24 - 12) ** 2 + (y % 24 - 12) ** 2 < 30 else (250, 245, 235)


BACKDROPS = [("SKY.BMP", "Sky", sky), ("PAPER.BMP", "Paper", paper), ("DOTS.BMP", "Dots", dots)]
CLIPART = [("SUN.CWM", "Sun", clip_sun), ("HEART.CWM", "Heart", clip_heart), ("STAR.CWM", "Star", clip_star),
           ("TREE.CWM", "Tree", clip_tree)]
FRAMES = [("FRAME1.CWM", "Plain Frame", frame_plain), ("FRAME2.CWM", "Double Frame", frame_double)]

# Section name, display name and the (key, caption) pairs of every category.
# A new clip-art frame opens the gallery on the first category, so clip art
# comes first; the backdrop gallery finds its category by the key CTGY_001.
CATEGORIES = [
    ("ctgy_002", "Clip Art", [(key, caption) for key, caption, _ in CLIPART]),
    ("ctgy_001", "Backdrops", [(key, caption) for key, caption, _ in BACKDROPS]),
    ("ctgy_003", "Frames", [(key, caption) for key, caption, _ in FRAMES]),
    ("import", "Imported Pictures", []),
]


def config_sections():
    """The [CTGY] section and one section per category, as configuration-file text."""
    lines = ["[CTGY]"] + ["%s=%s" % (key, name) for key, name, _ in CATEGORIES] + [""]
    for key, _, pictures in CATEGORIES:
        lines.append("[%s]" % key.upper())
        lines += ["%s=%s" % picture for picture in pictures]
        lines.append("")
    return "\n".join(lines) + "\n"


def thumbnail(width, height, colour_of):
    """A thumbnail of at most 80 x 80 with the picture's proportions."""
    if width >= height:
        tw, th = 80, max(1, 80 * height // width)
    else:
        tw, th = max(1, 80 * width // height), 80
    return bmp_file(tw, th, lambda x, y: colour_of(x * width // tw, y * height // th))


def metafile_thumbnail(colour):
    """A plain emblem of the clip art's main colour, for its gallery cell."""
    return bmp_file(72, 72, lambda x, y: colour if (x - 36) ** 2 + (y - 36) ** 2 < 900 else (255, 255, 255))


THUMB_COLOURS = {"SUN": (255, 200, 0), "HEART": (220, 0, 40), "STAR": (80, 120, 255), "TREE": (30, 150, 30),
                 "FRAME1": (160, 100, 40), "FRAME2": (0, 60, 160)}


def build_kit(out):
    kit = os.path.join(out, "clipart")
    metafiles = [(key, MARK + make()) for key, _, make in CLIPART + FRAMES]
    write_pack(os.path.join(kit, "CWMIDX.DAT"), os.path.join(kit, "PACKCWM.DAT"), metafiles)
    thumbs = []
    for key, _, _ in CLIPART + FRAMES:
        stem = key.split(".")[0]
        thumbs.append((stem + ".BMP", metafile_thumbnail(THUMB_COLOURS[stem])))
    for key, _, colour_of in BACKDROPS:
        write(os.path.join(kit, key), bmp_file(240, 180, colour_of))
        thumbs.append((key, thumbnail(240, 180, colour_of)))
    write_pack(os.path.join(kit, "BMPIDX.DAT"), os.path.join(kit, "PACKBMP.DAT"), thumbs)


# ---- packs of the tests

def small_bmp(width, height, colour=(0, 0, 255)):
    return bmp_file(width, height, lambda x, y: colour)


def build_tests(out):
    tests = os.path.join(out, "packtests")
    bmp = small_bmp(6, 4)

    def bitmap_pack(case, members, tail=b""):
        base = os.path.join(tests, case, "PACK")
        write_pack(base + ".BIX", base + ".BPK", members, tail)

    def metafile_pack(case, members, only_index=False):
        folder = os.path.join(tests, case)
        index, data = pack(members)
        write(os.path.join(folder, "CWMIDX.DAT"), index)
        if not only_index:
            write(os.path.join(folder, "PACKCWM.DAT"), data)

    # A name stored in lower case is found when asked for in upper case, and a
    # 50-byte index holds two records (its last 2 bytes are no record).
    bitmap_pack("lowercase", [("small.bmp", bmp), ("OTHER.BMP", small_bmp(3, 3))], b"xx")
    # A member whose length is smaller than its real size is a short read.
    bitmap_pack("short", [("SMALL.BMP", bmp, None, len(bmp) - 10)])
    # A member that does not start with "BM".
    bitmap_pack("notbm", [("SMALL.BMP", b"MB" + bmp[2:])])
    # Malformed indexes: places outside the data file, sizes that wrap, a
    # name filling all 16 bytes, a colour table and pixels the member lacks.
    bitmap_pack("outside", [("PAST", bmp, len(bmp) + 100, len(bmp)), ("WRAP", bmp, 8, 0xFFFFFFF8),
                            ("HUGE", bmp, 0, 0xFFFFFFFF), ("ABCDEFGHIJKLMNOP", bmp),
                            ("BADINFO", bmp[:14] + struct.pack("<I", 0xFFFFFFFF) + bmp[18:]),
                            ("NOPIXELS", bmp[:54])])

    sun = clip_sun()
    # A metafile member with the mark, one without it, and a member whose index
    # name is in lower case.
    metafile_pack("metafiles", [("SUN.CWM", MARK + sun), ("NOMARK.CWM", sun), ("tree.cwm", MARK + clip_tree())])
    # Only the index is there.
    metafile_pack("indexonly", [("SUN.CWM", MARK + sun)], only_index=True)
    # Metafile members whose records do not fit.
    broken = bytearray(sun)
    struct.pack_into("<I", broken, 18, 0x7FFFFFFF)
    metafile_pack("brokenmeta", [("LONG.CWM", MARK + bytes(broken)), ("CUT.CWM", MARK + sun[:-6]),
                                 ("EMPTY.CWM", MARK)])


def main(out):
    build_kit(out)
    build_tests(out)


if __name__ == "__main__":
    main(sys.argv[1])
