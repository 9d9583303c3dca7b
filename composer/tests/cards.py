"""Card files for the composer's tests, made with the card file writer, and the
dump of a loaded card in the form the test program prints it.

    cards.py <output folder>     writes the fixtures, their expected dumps and
                                 the malformed files
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "composer"))
import cardfile  # noqa: E402
from cardfile import Card, Desc, Font, Picture, TextField  # noqa: E402

# Folders the test program configures before reading; stored paths are re-rooted there.
FOLDERS = {"wallpaper": "C:\\Kit\\Wallpapers\\", "stamp": "C:\\Kit\\Stamps\\",
           "photo": "C:\\Kit\\Photos\\", "frame": "C:\\Kit\\Frames\\"}


def pattern(size, seed):
    """Deterministic bytes that differ from block to block."""
    return bytes((i * 7 + seed * 31 + (i >> 5)) & 0xFF for i in range(size))


def picture(file_type, width, height, bits, seed):
    desc = Desc.for_picture(file_type, width, height, bits)
    return Picture(desc, pattern(desc.size, seed))


def full_card():
    """Every element, an 8-bit photo with its palette, and a field kind that carries no text."""
    card = Card(width=120, height=80, back_style=2)
    card.wallpaper_path = "D:\\Other machine\\Walls\\sky.WPR"
    card.stamp_path = "..\\..\\Windows\\rose.STP"
    card.photo_path = "photo.BMP"
    card.frame_path = "E:oval.FRM"
    card.tile = picture(3, 7, 5, 24, 1)        # odd width: padded rows, tile phase shows
    card.stamp = picture(3, 16, 12, 24, 2)
    card.stamp_mask = picture(3, 16, 12, 8, 3)
    card.frame = picture(5, 40, 30, 24, 4)
    card.frame_mask = picture(5, 40, 30, 8, 5)
    card.photo = picture(3, 30, 21, 8, 6)
    card.palette = [(i, 255 - i, (i * 3) & 0xFF, 0) for i in range(256)]
    card.stamp_rect = (90, 4, 106, 16)
    card.frame_rect = (10, 20, 50, 50)
    card.photo_rect = (15, 25, 45, 46)
    card.fields = [
        TextField(name="FIELD1", color=0x800000, align=1, rect=(5, 5, 80, 30),
                  lines=["Happy birthday", "from all of us"],
                  font=Font(height=24, weight=700, italic=1, face="Arial")),
        TextField(type="N", name="FIELD2", rect=(0, 0, 10, 10), lines=["", "", ""]),
        TextField(name="FIELD3", spacing_a=3, spacing_b=-2, color=0x0000FF, align=0x82,
                  rect=(60, 50, 118, 78), lines=["x" * 255],
                  font=Font(height=8, underline=1, charset=1, pitch_and_family=34, face="Times New Roman")),
    ]
    return card


def photo24_card():
    card = Card(width=64, height=48)
    card.photo = picture(4, 33, 17, 24, 7)     # 24-bit: no palette follows
    card.photo_rect = (1, 2, 34, 19)
    card.fields = [TextField(name="FIELD1", rect=(0, 0, 20, 10), lines=["one"])]
    return card


def bare_card():
    """No pictures and no fields."""
    return Card(width=500, height=352)


def wide_tile_card():
    """A wallpaper larger than the card: the file keeps only what the card shows."""
    card = Card(width=10, height=6)
    card.tile = picture(3, 13, 9, 24, 8)
    return card


def many_fields_card():
    """More fields than the list's first block holds."""
    card = Card(width=50, height=50)
    card.fields = [TextField(name="FIELD%d" % (i + 1), rect=(i, i, i + 5, i + 5), lines=["line %d" % i])
                   for i in range(45)]
    return card


GOOD = {"full": full_card, "photo24": photo24_card, "bare": bare_card, "widetile": wide_tile_card,
        "many": many_fields_card}


def crc(data):
    return "%08x" % (zlib.crc32(data) & 0xFFFFFFFF) if data else "none"


def reroot(folder, path):
    if not path:
        return ""
    name = path
    for separator in "\\/:":
        name = name.rsplit(separator, 1)[-1]
    if name in ("", ".", ".."):
        return ""
    return folder + name


def dump(card, result=1, pictures=True):
    """What the test program prints for the card it loaded."""
    out = ["result %d" % result,
           "card %d %d marker %d back %d" % (card.width, card.height, card.marker, card.back_style)]
    for key, path in (("wallpaper", card.wallpaper_path), ("stamp", card.stamp_path),
                      ("photo", card.photo_path), ("frame", card.frame_path)):
        out.append("path %s %s" % (key, reroot(FOLDERS[key], path)))
    for key, rect in (("stamp", card.stamp_rect), ("photo", card.photo_rect), ("frame", card.frame_rect)):
        out.append("rect %s %d %d %d %d" % ((key,) + tuple(rect)))
    named = (("tile", card.tile), ("stamp", card.stamp), ("stampMask", card.stamp_mask),
             ("frame", card.frame), ("frameMask", card.frame_mask), ("photo", card.photo))
    for key, pic in named:
        d = pic.desc
        out.append("desc %s %d %d %d %d %d %d %d" % (key, d.file_type, d.bytes_per_line, d.width, d.height,
                                                     d.planes, d.bits_per_pixel, d.resolution))
    canvas = cardfile.wallpaper_canvas(card) if pictures else None
    out.append("block canvas %s" % crc(canvas))
    for key, pic in named[1:]:
        out.append("block %s %s" % (key, crc(pic.pixels if pictures else b"")))
    palette = None
    if pictures and card.palette is not None and card.photo.desc.bits_per_pixel == 8:
        palette = b"".join(bytes((r, g, b, 0)) for r, g, b, _ in card.palette)
    out.append("palette %s" % crc(palette))
    for f in card.fields:
        if f.type != "A":
            continue
        font = f.font
        out.append("field %s %s %d %d %d %d %d %d %d %d %d %d %s %08x %d %d %d %d %d %d %d" % (
            f.name, f.type, f.spacing_a, f.spacing_b, font.height, font.weight, font.italic, font.underline,
            font.strike_out, font.charset, font.quality, font.pitch_and_family, font.face, f.color, f.align,
            f.rect[0], f.rect[1], f.rect[2], f.rect[3], len(f.lines), len(f.lines) + 20))
        out.extend("line %s" % line for line in f.lines)
    return "\n".join(out) + "\n"


def patched(data, offset, fmt, *values):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, *values)
    return bytes(data)


def record(offset):
    """File offset of a card record field."""
    return 8 + offset


def odd_card():
    """Text fields the program never writes so, which the reader takes as they
    are: alignments it has no button for, an inverted rectangle, the largest font
    sizes; and strings that fill their whole fields (name, face, a line, a path),
    of which it keeps all but the last character. What the reader makes of the
    file odd() writes from this card."""
    card = photo24_card()
    card.photo_path = "D:\\" + "d" * 245 + "\\sun.BM"
    card.fields = [
        TextField(name="N" * 15, align=3, rect=(30, 8, 10, 2), lines=["y" * 255, "second"],
                  font=Font(height=2000, face="F" * 31)),
        TextField(name="FIELD2", align=0x8F, rect=(0, 0, 5, 5), lines=["v"], font=Font(height=-6144)),
        TextField(name="FIELD3", align=2, rect=(-32768, 0, 32767, 10), lines=["w"], font=Font(height=6144)),
    ]
    return card


def odd():
    card = odd_card()
    data = bytearray(cardfile.build(card))
    first_text = cardfile.HEADER_SIZE
    # The last byte of each string's field, where the card above has its terminator.
    for offset, letter in ((first_text + 8 + 15, b"N"), (first_text + 32 + 28 + 31, b"F"),
                           (first_text + 124 + 255, b"y"), (record(cardfile.OFF_PHOTO_PATH) + 255, b"P")):
        data[offset:offset + 1] = letter
    return bytes(data), card


def malformed():
    """Files that must be refused with 802, by name."""
    good = cardfile.build(full_card())
    first_text = cardfile.HEADER_SIZE
    photo_offset = struct.unpack_from("<I", good, record(cardfile.OFF_PHOTO_IMAGE))[0]
    tile_offset = struct.unpack_from("<I", good, record(cardfile.OFF_WALLPAPER_IMAGE))[0]
    lines_huge = full_card()
    lines_huge.fields = [TextField(name="FIELD1", lines=["a"])]
    lines_huge_bytes = patched(cardfile.build(lines_huge), first_text + 118, "<H", 0xFFFF)
    return {
        "empty": b"",
        "bad_magic": b"\x80" + good[1:],
        "header_short": good[:1000],
        "width_zero": patched(good, record(cardfile.OFF_WIDTH), "<I", 0),
        "width_huge": patched(good, record(cardfile.OFF_WIDTH), "<I", 100000),
        "height_huge": patched(good, record(cardfile.OFF_HEIGHT), "<I", 0xFFFFFFFF),
        "rect_inverted": patched(good, record(cardfile.OFF_STAMP_RECT), "<iiii", 50, 4, 10, 16),
        "rect_huge": patched(good, record(cardfile.OFF_PHOTO_RECT), "<iiii", 0, 0, 10 ** 9, 10),
        "desc_bits_bad": patched(good, record(cardfile.OFF_STAMP_DESC) + 9, "<B", 7),
        "desc_row_short": patched(good, record(cardfile.OFF_FRAME_DESC) + 2, "<H", 10),
        "tile_not_24bit": patched(good, record(cardfile.OFF_WALLPAPER_TILE) + 9, "<B", 8),
        "field_count_huge": patched(good, record(cardfile.OFF_FIELD_COUNT), "<I", 0xFFFFFFFF),
        "field_lines_huge": lines_huge_bytes,
        "field_rect_huge": patched(good, first_text + 100, "<iiii", 0, 0, 10 ** 9, 10),
        "field_rect_far": patched(good, first_text + 100, "<iiii", -40000, 0, 10, 10),
        "field_font_huge": patched(good, first_text + 32, "<i", 6145),
        "field_font_huge_negative": patched(good, first_text + 32, "<i", -100000),
        "stamp_offset_beyond": patched(good, record(cardfile.OFF_STAMP_IMAGE), "<I", len(good) + 10),
        "stamp_offset_wraps": patched(good, record(cardfile.OFF_STAMP_IMAGE), "<I", 0xFFFFFFF0),
        "tile_truncated": good[:tile_offset + 20],
        "photo_truncated": good[:photo_offset + 100],
        "palette_missing": good[:-1024],
        "palette_short": good[:-1],
    }


def misaligned():
    """Text records that do not end where the wallpaper begins: the fields are
    kept and the pictures are left to be reloaded from their paths."""
    card = full_card()
    data = cardfile.build(card)
    tile_offset = struct.unpack_from("<I", data, record(cardfile.OFF_WALLPAPER_IMAGE))[0]
    return patched(data, record(cardfile.OFF_WALLPAPER_IMAGE), "<I", tile_offset + 4), card


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "malformed"), exist_ok=True)
    for name, make in GOOD.items():
        card = make()
        with open(os.path.join(out, name + ".GLV"), "wb") as f:
            f.write(cardfile.build(card))
        with open(os.path.join(out, name + ".expected"), "w", newline="\n") as f:
            f.write(dump(card))
    data, card = misaligned()
    with open(os.path.join(out, "misaligned.GLV"), "wb") as f:
        f.write(data)
    with open(os.path.join(out, "misaligned.expected"), "w", newline="\n") as f:
        f.write(dump(card, pictures=False))
    data, card = odd()
    with open(os.path.join(out, "odd.GLV"), "wb") as f:
        f.write(data)
    with open(os.path.join(out, "odd.expected"), "w", newline="\n") as f:
        f.write(dump(card))
    for name, data in malformed().items():
        with open(os.path.join(out, "malformed", name + ".GLV"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
