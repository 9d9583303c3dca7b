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
import math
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

    def pen(self, colour, width=1, style=0):
        r, g, b = colour if colour is not None else (0, 0, 0)
        self.record(0x2FA, style, width, 0, r | g << 8, b)  # CREATEPENINDIRECT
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


PS_NULL = 5


class Drawing:
    """A clip-art picture as the steps a metafile records: pens, brushes,
    polygons, rectangles and ellipses in the picture's own units. The same
    steps become the metafile the editor plays and, drawn by Pillow, the
    gallery's thumbnail, so a thumbnail shows what the picture draws."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.steps = []

    def pen(self, colour, width=1):
        """colour None: shapes without an outline."""
        self.steps.append(("pen", colour, width))
        return self

    def brush(self, colour):
        self.steps.append(("brush", colour))
        return self

    def polygon(self, points):
        self.steps.append(("polygon", [(int(round(x)), int(round(y))) for x, y in points]))
        return self

    def rectangle(self, left, top, right, bottom):
        self.steps.append(("rectangle", tuple(int(round(v)) for v in (left, top, right, bottom))))
        return self

    def ellipse(self, left, top, right, bottom):
        self.steps.append(("ellipse", tuple(int(round(v)) for v in (left, top, right, bottom))))
        return self

    def metafile(self):
        m = Metafile(self.width, self.height)
        for step in self.steps:
            if step[0] == "pen":
                m.pen(step[1], step[2], 0 if step[1] is not None else PS_NULL)
            elif step[0] == "brush":
                m.brush(step[1])
            elif step[0] == "polygon":
                m.polygon(step[1])
            else:
                getattr(m, step[0])(*step[1])
        return m.bits()

    def image(self, width, height, oversample=4):
        """The picture on white, stretched to width x height pixels."""
        from PIL import Image, ImageDraw
        big = Image.new("RGB", (width * oversample, height * oversample), (255, 255, 255))
        draw = ImageDraw.Draw(big)
        sx, sy = big.width / self.width, big.height / self.height
        outline, line, fill = (0, 0, 0), max(1, oversample), (255, 255, 255)
        for step in self.steps:
            kind = step[0]
            if kind == "pen":
                outline = step[1]
                line = max(1, round(step[2] * sx)) if step[2] > 1 else oversample
            elif kind == "brush":
                fill = step[1]
            elif kind == "polygon":
                draw.polygon([(x * sx, y * sy) for x, y in step[1]], fill=fill, outline=outline, width=line)
            else:
                l, t, r, b = step[1]
                box = [l * sx, t * sy, r * sx - 1, b * sy - 1]
                shape = draw.rectangle if kind == "rectangle" else draw.ellipse
                shape(box, fill=fill, outline=outline, width=line if outline is not None else 0)
        return big.resize((width, height), Image.LANCZOS)


def star_points(cx, cy, outer, inner, count=5):
    points = []
    for i in range(count * 2):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi / 2 + i * math.pi / count
        points.append((cx + radius * math.cos(angle), cy - radius * math.sin(angle)))
    return points


def heart_points(cx, top, size, steps=72):
    """The classic heart curve, its dip at (cx, top + a little) and its point
    at the bottom, `size` units wide."""
    points = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((cx + x * size / 34.0, top + (12 - y) * size / 34.0))
    return points


def clip_sun():
    d = Drawing(200, 200).pen((200, 120, 0), 2).brush((255, 200, 0))
    d.polygon(star_points(100, 100, 95, 60, 12))
    d.brush((255, 240, 0)).ellipse(50, 50, 150, 150)
    d.pen(None).brush((200, 120, 0)).ellipse(78, 82, 90, 94).ellipse(110, 82, 122, 94)
    d.pen((200, 120, 0), 5).brush((255, 240, 0)).polygon([(74, 112), (100, 128), (126, 112), (100, 122)])
    return d


def clip_heart():
    d = Drawing(200, 180).pen((128, 0, 0), 2).brush((220, 0, 40))
    d.polygon(heart_points(100, 8, 196))
    d.pen(None).brush((255, 120, 140)).ellipse(40, 36, 70, 62)
    return d


def clip_star():
    d = Drawing(200, 190).pen((0, 0, 128), 2).brush((80, 120, 255))
    d.polygon(star_points(100, 100, 95, 38))
    d.pen(None).brush((170, 195, 255)).polygon(star_points(100, 100, 45, 18))
    return d


def clip_tree():
    d = Drawing(160, 220).pen((60, 30, 0)).brush((120, 70, 20)).rectangle(68, 180, 92, 218)
    d.pen((0, 80, 0)).brush((30, 150, 30))
    for top, half, bottom in ((70, 75, 185), (35, 58, 130), (8, 40, 80)):
        d.polygon([(80, top), (80 + half, bottom), (80 - half, bottom)])
    d.pen(None)
    for colour, (x, y) in (((220, 0, 40), (58, 160)), ((255, 200, 0), (104, 150)), ((220, 0, 40), (92, 106)),
                           ((255, 200, 0), (64, 96)), ((80, 120, 255), (80, 130))):
        d.brush(colour).ellipse(x - 7, y - 7, x + 7, y + 7)
    d.pen((200, 120, 0)).brush((255, 220, 0)).polygon(star_points(80, 14, 14, 6))
    return d


def border(d, colour, width, height, outer, inner):
    """A band of one colour from `outer` to `inner` units inside the picture's
    edges. Its rectangles carry an outline of their own colour: without one a
    rectangle is a pixel short on the right and at the bottom, and the bands
    would show gaps between them."""
    d.pen(colour).brush(colour)
    d.rectangle(outer, outer, width - outer, inner).rectangle(outer, height - inner, width - outer, height - outer)
    d.rectangle(outer, inner, inner, height - inner).rectangle(width - inner, inner, width - outer, height - inner)


def around(width, height, inset, step):
    """Places every `step` units along a rectangle `inset` units inside the edges."""
    places = []
    across, down = width - 2 * inset, height - 2 * inset
    for n in range(across // step + 1):
        x = inset + n * across / (across // step)
        places += [(x, inset), (x, height - inset)]
    for n in range(1, down // step):
        y = inset + n * down / (down // step)
        places += [(inset, y), (width - inset, y)]
    return places


def frame_plain():
    """A wooden frame with light inlays along its band and gilt corners."""
    width, height, band = 300, 400, 40
    d = Drawing(width, height)
    border(d, (150, 90, 35), width, height, 0, band - 4)
    border(d, (80, 45, 10), width, height, band - 4, band)
    d.pen(None).brush((230, 185, 115))
    for x, y in around(width, height, band // 2, 40):
        d.polygon([(x, y - 12), (x + 12, y), (x, y + 12), (x - 12, y)])
    d.pen((120, 80, 0), 2).brush((240, 200, 60))
    for x, y in ((0, 0), (width - band, 0), (0, height - band), (width - band, height - band)):
        d.rectangle(x + 4, y + 4, x + band - 4, y + band - 4)
    return d


def frame_double():
    """Two blue bands with a row of white beads between them."""
    width, height = 300, 400
    d = Drawing(width, height)
    border(d, (0, 60, 160), width, height, 0, 14)
    border(d, (120, 160, 255), width, height, 14, 44)
    border(d, (0, 60, 160), width, height, 44, 54)
    d.pen((0, 40, 120), 2).brush((255, 255, 255))
    for x, y in around(width, height, 29, 30):
        d.ellipse(x - 10, y - 10, x + 10, y + 10)
    return d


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


def drawing_thumbnail(drawing, room=76):
    """The picture drawn at most `room` pixels wide and high, proportions kept."""
    scale = float(room) / max(drawing.width, drawing.height)
    width, height = max(1, int(drawing.width * scale)), max(1, int(drawing.height * scale))
    image = drawing.image(width, height)
    return bmp_file(width, height, lambda x, y: image.getpixel((x, y)))


def build_kit(out):
    kit = os.path.join(out, "clipart")
    drawings = [(key, make()) for key, _, make in CLIPART + FRAMES]
    write_pack(os.path.join(kit, "CWMIDX.DAT"), os.path.join(kit, "PACKCWM.DAT"),
               [(key, MARK + drawing.metafile()) for key, drawing in drawings])
    thumbs = [(key.split(".")[0] + ".BMP", drawing_thumbnail(drawing)) for key, drawing in drawings]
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

    sun = clip_sun().metafile()
    # A metafile member with the mark, one without it, and a member whose index
    # name is in lower case.
    metafile_pack("metafiles", [("SUN.CWM", MARK + sun), ("NOMARK.CWM", sun), ("tree.cwm", MARK + clip_tree().metafile())])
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
