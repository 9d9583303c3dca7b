"""Writes editor documents: the records of pages and drawing objects in the
archive encoding the editor reads (classes and objects numbered in the order
they first appear), the "Contents" stream with its header, and the compound
file that holds that one stream. Used by the kit's template generator; the
output is the same bytes every time.

    doc = Document(kind=2, sub_kind=0, width=827, height=1169)
    page = doc.page(363, 484, (0, 0), upside_down=True)
    page.append(Text((10, 10, 200, 60), "Hello"))
    open("x.etg", "wb").write(doc.compound_file())
"""
import struct

VERSION = 0x0201


def cstring(text):
    data = text.encode("cp1252")
    if len(data) < 0xFF:
        return struct.pack("<B", len(data)) + data
    if len(data) < 0xFFFF:
        return b"\xff" + struct.pack("<H", len(data)) + data
    return b"\xff\xff\xff" + struct.pack("<I", len(data)) + data


def count(n):
    return struct.pack("<H", n) if n < 0xFFFF else b"\xff\xff" + struct.pack("<I", n)


def logfont(height=-16, weight=400, face="Arial", italic=0, charset=0):
    """A 60-byte LOGFONT; the height in points as the editor keeps it."""
    name = face.encode("cp1252")[:31]
    return struct.pack("<lllll8B32s", height, 0, 0, 0, weight, italic, 0, 0, charset, 0, 0, 0, 0,
                       name + b"\0" * (32 - len(name)))


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


def line_style(pen=5, width=1, colour=0):
    """LineStyle, 99 bytes: pen style (5 none, 0 solid), width, 1, colour, 6, zeros."""
    return struct.pack("<iiiIi", pen, width, 1, colour, 6) + b"\0" * 79


def fill_style(brush=1, back=rgb(255, 255, 255), fore=0, hatch=0):
    """FillStyle, 20 bytes: brush style (1 none, 0 solid), colours, hatch, draw mode 1110."""
    return struct.pack("<iIIii", brush, back, fore, hatch, 1110)


class Obj:
    """A drawing object: rectangle, line and fill, angle."""
    cls = "CGraphObj"

    def __init__(self, rect, line=None, fill=None, angle=0):
        self.rect = rect
        self.line = line or line_style()
        self.fill = fill or fill_style()
        self.angle = angle

    def base(self):
        return (struct.pack("<H4i", 0, *self.rect) + self.line + self.fill +
                struct.pack("<Hh", 0, self.angle))

    def record(self, archive):
        return self.base()


class Rect(Obj):
    cls = "CDrawRect"

    def __init__(self, rect, shape=0, **kw):
        super().__init__(rect, **kw)
        self.shape = shape

    def record(self, archive):
        return self.base() + struct.pack("<HHiifH", 1, self.shape, 0, 0, 0.0, 0)


class Text(Obj):
    """A text; kinds 7 to 9 (year, month and month-calendar texts) carry the
    calendar fields."""
    cls = "CDrawText"

    def __init__(self, rect, text="", kind=0, font=None, colour=0, h_align=1, v_align=1, fixed_size=1,
                 year=1997, month=5, flags=3, week_names=0, grid=0, **kw):
        super().__init__(rect, **kw)
        self.text, self.kind, self.colour = text, kind, colour
        self.font = font or logfont()
        self.h_align, self.v_align, self.fixed_size = h_align, v_align, fixed_size
        self.year, self.month, self.flags = year, month, flags
        self.week_names, self.grid = week_names, grid

    def record(self, archive):
        version = 1 if self.kind <= 6 else 2
        data = self.base() + struct.pack("<H", version) + cstring(self.text) + self.font
        data += struct.pack("<IHHHH", self.colour, self.h_align, self.v_align, self.kind, self.fixed_size)
        if version >= 2:
            data += struct.pack("<HHH4IHHHIH", self.year, self.month, self.flags, rgb(255, 0, 0), rgb(0, 0, 128),
                                0, 0, 0, self.week_names, self.grid, 0, 0)
        return data


# The first caption effect: no outline, no effect, black outline, grey effect.
PLAIN_EFFECT = struct.pack("<13i", 0, 0, 1, 0, 0, 0, 0, rgb(128, 128, 128), 0, rgb(0, 255, 0), rgb(255, 0, 0),
                           0, 0)


class Caption(Obj):
    """A caption; date kinds 1 (year) and 2 (month) follow the calendar."""
    cls = "CDrawTitle"

    def __init__(self, rect, text="", date_kind=0, face_colour=rgb(255, 0, 255), shape=0, font=None,
                 year=1997, month=5, **kw):
        super().__init__(rect, **kw)
        self.text, self.date_kind, self.face_colour, self.shape = text, date_kind, face_colour, shape
        self.font = font or logfont(0, 400, "Times New Roman")
        self.year, self.month = year, month

    def record(self, archive):
        version = 0 if self.date_kind <= 6 else 1
        data = self.base() + struct.pack("<H", version) + cstring(self.text) + struct.pack("<H", 0) + PLAIN_EFFECT
        data += struct.pack("<H", self.shape) + self.font + struct.pack("<IH", self.face_colour, self.date_kind)
        if version:
            data += struct.pack("<HHH", 0, self.year, self.month)
        return data


class Picture(Obj):
    """A picture frame: frame kind 0 clip art, 1 backdrop, 2 page frame, 3
    imported picture; picture kind 5 a date picture. An empty name is an empty
    frame."""
    cls = "CDrawImage"

    def __init__(self, rect, name="", frame_kind=3, picture_kind=0, category="", **kw):
        super().__init__(rect, **kw)
        self.name, self.frame_kind, self.picture_kind, self.category = name, frame_kind, picture_kind, category

    def record(self, archive):
        return (self.base() + struct.pack("<H", 3) + cstring(self.name) +
                struct.pack("<HHHH", 0, 0, self.picture_kind, self.frame_kind) + cstring(self.category) +
                struct.pack("<H", 0))


class Page:
    def __init__(self, width, height, origin=(0, 0), upside_down=False):
        self.width, self.height, self.origin, self.upside_down = width, height, origin, upside_down
        self.objects = []

    def append(self, obj):
        self.objects.append(obj)
        return obj

    def record(self, archive):
        data = struct.pack("<H4iH", 0, self.width, self.height, self.origin[0], self.origin[1],
                           1 if self.upside_down else 0)
        return data + archive.object_list(self.objects)


class Archive:
    """Classes and objects numbered from 1 in the order they first appear; a
    new class takes its number before its object."""

    def __init__(self):
        self.numbers = 0
        self.classes = {}

    def reference(self, obj):
        name = "CDtpPage" if isinstance(obj, Page) else obj.cls
        if name in self.classes:
            tag = self.classes[name]
            head = struct.pack("<H", 0x8000 | tag) if tag < 0x7FFF else struct.pack("<HI", 0x7FFF, 0x80000000 | tag)
        else:
            self.numbers += 1
            self.classes[name] = self.numbers
            raw = name.encode("ascii")
            head = struct.pack("<HHH", 0xFFFF, 0, len(raw)) + raw
        self.numbers += 1  # the object's own number, taken before its record
        return head + obj.record(self)

    def object_list(self, objects):
        return count(len(objects)) + b"".join(self.reference(o) for o in objects)


class Document:
    def __init__(self, kind, sub_kind=0, width=827, height=1169, description=""):
        self.kind, self.sub_kind, self.width, self.height = kind, sub_kind, width, height
        self.description = description
        self.pages = []

    def page(self, width, height, origin=(0, 0), upside_down=False):
        page = Page(width, height, origin, upside_down)
        self.pages.append(page)
        return page

    def contents(self):
        """The "Contents" stream: no embedded items, the header, the pages."""
        if self.kind == 7:
            raise ValueError("sticker sheets carry a label layout this writer does not write")
        header = struct.pack("<IHiiHH", 0, VERSION, self.width, self.height, self.kind, self.sub_kind)
        header += cstring(self.description) + struct.pack("<I", 0)
        return header + Archive().object_list(self.pages)

    def compound_file(self):
        return compound_file({"Contents": self.contents()})


# ---- compound files (version 3: 512-byte sectors, 64-byte mini sectors)

FREE, END, FAT_SECTOR = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
NO_STREAM = 0xFFFFFFFF
SECTOR, MINI_SECTOR, MINI_CUTOFF = 512, 64, 4096


def _sectors(size, unit):
    return (size + unit - 1) // unit


def _pad(data, unit):
    return data + b"\0" * (-len(data) % unit)


def _dir_entry(name, kind, child=NO_STREAM, left=NO_STREAM, right=NO_STREAM, start=END, size=0):
    raw = (name + "\0").encode("utf-16-le") if name else b""
    return (raw + b"\0" * (64 - len(raw)) + struct.pack("<HBB3I", len(raw), kind, 1, left, right, child) +
            b"\0" * 16 + struct.pack("<I", 0) + b"\0" * 16 + struct.pack("<IQ", start, size))


def compound_file(streams):
    """A compound file holding the named streams under its root (names
    compared as the format orders them: shorter first, then by upper case)."""
    names = sorted(streams, key=lambda n: (len(n), n.upper()))
    mini_data = b""
    big = []  # (name, data) of streams in their own sectors
    placed = {}
    for name in names:
        data = streams[name]
        if len(data) < MINI_CUTOFF:
            placed[name] = ("mini", len(mini_data) // MINI_SECTOR, len(data))
            mini_data += _pad(data, MINI_SECTOR)
        else:
            big.append(name)
    mini_fat = []
    for name in names:
        if placed.get(name, ("",))[0] != "mini":
            continue
        _, first, size = placed[name]
        n = max(1, _sectors(size, MINI_SECTOR)) if size else 0
        for i in range(n):
            mini_fat.append(first + i + 1 if i + 1 < n else END)

    # Sector runs after the FAT: directory, mini FAT, mini stream, big streams.
    entries = 1 + len(names)
    runs = [("dir", _sectors(entries * 128, SECTOR))]
    if mini_fat:
        runs.append(("minifat", _sectors(len(mini_fat) * 4, SECTOR)))
        runs.append(("ministream", _sectors(len(mini_data), SECTOR)))
    for name in big:
        runs.append((name, _sectors(len(streams[name]), SECTOR)))
    other = sum(n for _, n in runs)
    fat_sectors = 1
    while fat_sectors * (SECTOR // 4) < fat_sectors + other:
        fat_sectors += 1
    if fat_sectors > 109:
        raise ValueError("file too large for a header-only sector table")

    fat = [FAT_SECTOR] * fat_sectors
    start = {}
    for run, n in runs:
        start[run] = len(fat)
        fat += [len(fat) + i + 1 if i + 1 < n else END for i in range(n)]
    fat += [FREE] * (fat_sectors * (SECTOR // 4) - len(fat))

    # The directory: root, then the streams in a right-leaning chain.
    root_child = 1 if names else NO_STREAM
    directory = _dir_entry("Root Entry", 5, child=root_child,
                           start=start.get("ministream", END), size=len(mini_data))
    for i, name in enumerate(names):
        right = i + 2 if i + 1 < len(names) else NO_STREAM
        if name in big:
            directory += _dir_entry(name, 2, right=right, start=start[name], size=len(streams[name]))
        else:
            _, first, size = placed[name]
            directory += _dir_entry(name, 2, right=right, start=first if size else END, size=size)
    while len(directory) % SECTOR:
        directory += _dir_entry("", 0)

    difat = [start_fat for start_fat in range(fat_sectors)] + [FREE] * (109 - fat_sectors)
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16 +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6 +
              struct.pack("<IIIIIIIII", 0, fat_sectors, start["dir"], 0, MINI_CUTOFF,
                          start.get("minifat", END), _sectors(len(mini_fat) * 4, SECTOR) if mini_fat else 0,
                          END, 0) +
              struct.pack("<109I", *difat))
    body = struct.pack("<%dI" % len(fat), *fat) + directory
    if mini_fat:
        slots = _sectors(len(mini_fat) * 4, SECTOR) * (SECTOR // 4)
        body += struct.pack("<%dI" % slots, *(mini_fat + [FREE] * (slots - len(mini_fat))))
        body += _pad(mini_data, SECTOR)
    for name in big:
        body += _pad(streams[name], SECTOR)
    return header + body
