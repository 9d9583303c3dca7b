"""The composer's card file: a writer and a strict parser.

Layout: a 1600-byte header (magic 0x81, three zero bytes, version 1, then the
1592-byte card record), the text records each followed by its line slots, the
wallpaper tile (bottom row first), then the stamp, stamp mask, frame, frame
mask and photo blocks, and for an 8-bit photo its 256-entry palette.
"""
import struct
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

MAGIC = 0x81
VERSION = 1
HEADER_SIZE = 1600
RECORD_SIZE = 1592
TEXT_RECORD_SIZE = 124
LINE_SLOT = 256

DESC_FORMAT = "<BBHHHBBHi8sI"          # 28 bytes
LOGFONT_FORMAT = "<lllllBBBBBBBB32s"   # 60 bytes
TEXT_HEAD_FORMAT = "<BBHI16sii"        # 32 bytes, then the LOGFONT
TEXT_TAIL_FORMAT = "<IBB2siiiiHHI"     # 32 bytes after the LOGFONT

# Record offsets (file offset = record offset + 8).
OFF_MARKER, OFF_WIDTH, OFF_HEIGHT, OFF_BACKSTYLE = 0, 4, 8, 12
OFF_WALLPAPER_IMAGE, OFF_WALLPAPER_PATH, OFF_WALLPAPER_TILE = 16, 20, 284
OFF_STAMP_RECT, OFF_STAMP_IMAGE, OFF_STAMP_MASK_IMAGE, OFF_STAMP_PATH = 312, 328, 336, 340
OFF_STAMP_DESC, OFF_STAMP_MASK_DESC = 856, 912
OFF_PHOTO_RECT, OFF_FRAME_RECT = 940, 956
OFF_PHOTO_IMAGE, OFF_FRAME_IMAGE, OFF_FRAME_MASK_IMAGE = 972, 976, 980
OFF_PHOTO_PATH, OFF_FRAME_PATH = 984, 1240
OFF_PHOTO_DESC, OFF_FRAME_DESC, OFF_FRAME_MASK_DESC = 1500, 1528, 1556
OFF_FIELD_COUNT = 1584

# Picture blocks in the order they follow the wallpaper tile.
BLOCK_ORDER = ("stamp", "stamp_mask", "frame", "frame_mask", "photo")
BLOCK_SLOTS = {
    "stamp": (OFF_STAMP_IMAGE, OFF_STAMP_DESC),
    "stamp_mask": (OFF_STAMP_MASK_IMAGE, OFF_STAMP_MASK_DESC),
    "frame": (OFF_FRAME_IMAGE, OFF_FRAME_DESC),
    "frame_mask": (OFF_FRAME_MASK_IMAGE, OFF_FRAME_MASK_DESC),
    "photo": (OFF_PHOTO_IMAGE, OFF_PHOTO_DESC),
}


class CardFormatError(ValueError):
    pass


@dataclass
class Desc:
    file_type: int = 0
    bytes_per_line: int = 0
    width: int = 0
    height: int = 0
    planes: int = 0
    bits_per_pixel: int = 0
    resolution: int = 0

    @property
    def size(self):
        return self.bytes_per_line * self.height

    @staticmethod
    def for_picture(file_type, width, height, bits_per_pixel, resolution=300):
        stride = (width * bits_per_pixel + 31) // 32 * 4
        return Desc(file_type, stride, width, height, 1, bits_per_pixel, resolution)


@dataclass
class Picture:
    desc: Desc = field(default_factory=Desc)
    pixels: bytes = b""


@dataclass
class Font:
    height: int = 12
    width: int = 0
    escapement: int = 0
    orientation: int = 0
    weight: int = 400
    italic: int = 0
    underline: int = 0
    strike_out: int = 0
    charset: int = 0
    out_precision: int = 0
    clip_precision: int = 0
    quality: int = 2
    pitch_and_family: int = 0
    face: str = "Arial"


@dataclass
class TextField:
    type: str = "A"
    name: str = "FIELD1"
    spacing_a: int = 0
    spacing_b: int = 0
    font: Font = field(default_factory=Font)
    color: int = 0
    align: int = 0
    rect: Tuple[int, int, int, int] = (0, 0, 0, 0)
    lines: List[str] = field(default_factory=list)
    buffer_count: Optional[int] = None   # as stored; None: lineCount + 1


@dataclass
class Card:
    width: int = 500
    height: int = 352
    marker: int = 1
    back_style: int = 0
    wallpaper_path: str = ""
    stamp_path: str = ""
    photo_path: str = ""
    frame_path: str = ""
    stamp_rect: Tuple[int, int, int, int] = (0, 0, 0, 0)
    photo_rect: Tuple[int, int, int, int] = (0, 0, 0, 0)
    frame_rect: Tuple[int, int, int, int] = (0, 0, 0, 0)
    tile: Picture = field(default_factory=Picture)   # rows bottom row first, as stored
    stamp: Picture = field(default_factory=Picture)
    stamp_mask: Picture = field(default_factory=Picture)
    frame: Picture = field(default_factory=Picture)
    frame_mask: Picture = field(default_factory=Picture)
    photo: Picture = field(default_factory=Picture)
    palette: Optional[List[Tuple[int, int, int, int]]] = None
    fields: List[TextField] = field(default_factory=list)


def _text(value, size):
    raw = value.encode("cp1252")
    if len(raw) >= size:
        raise ValueError("text too long for its %d-byte field" % size)
    return raw + b"\0" * (size - len(raw))


def _untext(raw, what):
    end = raw.find(b"\0")
    if end < 0:
        raise CardFormatError("%s is not terminated" % what)
    return raw[:end].decode("cp1252")


def pack_desc(desc):
    return struct.pack(DESC_FORMAT, desc.file_type, 0, desc.bytes_per_line, desc.width, desc.height,
                       desc.planes, desc.bits_per_pixel, 0, desc.resolution, b"\0" * 8, 0)


def unpack_desc(raw):
    (file_type, _, bpl, width, height, planes, bpp, _, resolution, _, _palette) = struct.unpack(DESC_FORMAT, raw)
    return Desc(file_type, bpl, width, height, planes, bpp, resolution)


def pack_text_record(text_field):
    font = text_field.font
    logfont = struct.pack(LOGFONT_FORMAT, font.height, font.width, font.escapement, font.orientation,
                          font.weight, font.italic, font.underline, font.strike_out, font.charset,
                          font.out_precision, font.clip_precision, font.quality, font.pitch_and_family,
                          _text(font.face, 32))
    line_count = len(text_field.lines)
    buffers = text_field.buffer_count if text_field.buffer_count is not None else line_count + 1
    head = struct.pack(TEXT_HEAD_FORMAT, ord(text_field.type), 0, 0, 0, _text(text_field.name, 16),
                       text_field.spacing_a, text_field.spacing_b)
    tail = struct.pack(TEXT_TAIL_FORMAT, text_field.color, 0, text_field.align, b"\0\0", *text_field.rect,
                       buffers, line_count, 0)
    record = head + logfont + tail
    assert len(record) == TEXT_RECORD_SIZE
    return record


def pack_lines(lines):
    return b"".join(_text(line, LINE_SLOT) for line in lines) + b"\0" * LINE_SLOT


def build(card, tile_offset=None, block_offsets=None):
    """Card file bytes. tile_offset and block_offsets replace the offsets a
    correct file has (for files that break the layout on purpose)."""
    text = bytearray()
    for text_field in card.fields:
        text += pack_text_record(text_field)
        if text_field.type == "A":
            text += pack_lines(text_field.lines)
    position = HEADER_SIZE + len(text)
    offsets = {"tile": position}
    body = bytearray(card.tile.pixels)
    position += len(card.tile.pixels)
    for name in BLOCK_ORDER:
        offsets[name] = position
        body += getattr(card, name).pixels
        position += len(getattr(card, name).pixels)
    if card.photo.desc.bits_per_pixel == 8 and card.photo.desc.size and card.palette is not None:
        body += b"".join(bytes(entry) for entry in card.palette)
    if tile_offset is not None:
        offsets["tile"] = tile_offset
    offsets.update(block_offsets or {})

    record = bytearray(RECORD_SIZE)
    struct.pack_into("<B", record, OFF_MARKER, card.marker)
    struct.pack_into("<II", record, OFF_WIDTH, card.width, card.height)
    struct.pack_into("<B", record, OFF_BACKSTYLE, card.back_style)
    struct.pack_into("<I", record, OFF_WALLPAPER_IMAGE, offsets["tile"])
    record[OFF_WALLPAPER_PATH:OFF_WALLPAPER_PATH + 256] = _text(card.wallpaper_path, 256)
    record[OFF_WALLPAPER_TILE:OFF_WALLPAPER_TILE + 28] = pack_desc(card.tile.desc)
    struct.pack_into("<iiii", record, OFF_STAMP_RECT, *card.stamp_rect)
    record[OFF_STAMP_PATH:OFF_STAMP_PATH + 256] = _text(card.stamp_path, 256)
    struct.pack_into("<iiii", record, OFF_PHOTO_RECT, *card.photo_rect)
    struct.pack_into("<iiii", record, OFF_FRAME_RECT, *card.frame_rect)
    record[OFF_PHOTO_PATH:OFF_PHOTO_PATH + 256] = _text(card.photo_path, 256)
    record[OFF_FRAME_PATH:OFF_FRAME_PATH + 256] = _text(card.frame_path, 256)
    for name in BLOCK_ORDER:
        image_offset, desc_offset = BLOCK_SLOTS[name]
        struct.pack_into("<I", record, image_offset, offsets[name])
        record[desc_offset:desc_offset + 28] = pack_desc(getattr(card, name).desc)
    struct.pack_into("<I", record, OFF_FIELD_COUNT, len(card.fields))
    header = struct.pack("<B3xI", MAGIC, VERSION) + bytes(record)
    return header + bytes(text) + bytes(body)


def parse(data, strict_layout=True):
    """Parses card file bytes into a Card. With strict_layout the blocks must
    follow each other in the order the composer writes them and the file must
    end after the last one."""
    if len(data) < HEADER_SIZE:
        raise CardFormatError("header is %d bytes" % len(data))
    magic, version = struct.unpack_from("<B3xI", data, 0)
    if magic != MAGIC:
        raise CardFormatError("magic 0x%02x" % magic)
    if version != VERSION:
        raise CardFormatError("version %d" % version)
    record = data[8:HEADER_SIZE]
    card = Card()
    card.marker = record[OFF_MARKER]
    card.width, card.height = struct.unpack_from("<II", record, OFF_WIDTH)
    card.back_style = record[OFF_BACKSTYLE]
    card.wallpaper_path = _untext(record[OFF_WALLPAPER_PATH:OFF_WALLPAPER_PATH + 256], "wallpaper path")
    card.stamp_path = _untext(record[OFF_STAMP_PATH:OFF_STAMP_PATH + 256], "stamp path")
    card.photo_path = _untext(record[OFF_PHOTO_PATH:OFF_PHOTO_PATH + 256], "photo path")
    card.frame_path = _untext(record[OFF_FRAME_PATH:OFF_FRAME_PATH + 256], "frame path")
    card.stamp_rect = struct.unpack_from("<iiii", record, OFF_STAMP_RECT)
    card.photo_rect = struct.unpack_from("<iiii", record, OFF_PHOTO_RECT)
    card.frame_rect = struct.unpack_from("<iiii", record, OFF_FRAME_RECT)
    tile_offset = struct.unpack_from("<I", record, OFF_WALLPAPER_IMAGE)[0]
    card.tile.desc = unpack_desc(record[OFF_WALLPAPER_TILE:OFF_WALLPAPER_TILE + 28])
    (field_count,) = struct.unpack_from("<I", record, OFF_FIELD_COUNT)

    position = HEADER_SIZE
    for _ in range(field_count):
        raw = data[position:position + TEXT_RECORD_SIZE]
        if len(raw) != TEXT_RECORD_SIZE:
            raise CardFormatError("text record cut short")
        position += TEXT_RECORD_SIZE
        card.fields.append(_parse_text_record(raw))
        text_field = card.fields[-1]
        if text_field.type != "A":
            continue
        slots = data[position:position + (len(text_field.lines) + 1) * LINE_SLOT]
        if len(slots) != (len(text_field.lines) + 1) * LINE_SLOT:
            raise CardFormatError("text block cut short")
        position += len(slots)
        text_field.lines = [_untext(slots[i * LINE_SLOT:(i + 1) * LINE_SLOT], "line")
                            for i in range(len(text_field.lines))]
        if slots[-LINE_SLOT] != 0:
            raise CardFormatError("last line slot is not empty")
    if position != tile_offset:
        raise CardFormatError("text records end at %d, wallpaper at %d" % (position, tile_offset))

    card.tile.pixels = _block(data, tile_offset, card.tile.desc.size, "wallpaper tile")
    position = tile_offset + card.tile.desc.size
    for name in BLOCK_ORDER:
        image_offset, desc_offset = BLOCK_SLOTS[name]
        (offset,) = struct.unpack_from("<I", record, image_offset)
        picture = getattr(card, name)
        picture.desc = unpack_desc(record[desc_offset:desc_offset + 28])
        if strict_layout and offset != position:
            raise CardFormatError("%s block at %d, expected %d" % (name, offset, position))
        picture.pixels = _block(data, offset, picture.desc.size, name)
        position = offset + picture.desc.size
    if card.photo.desc.bits_per_pixel == 8 and card.photo.desc.size:
        raw = _block(data, position, 1024, "palette")
        card.palette = [tuple(raw[i * 4:i * 4 + 4]) for i in range(256)]
        position += 1024
    if strict_layout and position != len(data):
        raise CardFormatError("%d bytes after the last block" % (len(data) - position))
    return card


def _parse_text_record(raw):
    (kind, _, _, _, name, spacing_a, spacing_b) = struct.unpack_from(TEXT_HEAD_FORMAT, raw, 0)
    values = struct.unpack_from(LOGFONT_FORMAT, raw, 32)
    font = Font(*values[:13], face=_untext(values[13], "face name"))
    (color, _, align, _, left, top, right, bottom, buffers, line_count, _text_slot) = \
        struct.unpack_from(TEXT_TAIL_FORMAT, raw, 92)
    return TextField(chr(kind), _untext(name, "field name"), spacing_a, spacing_b, font, color, align,
                     (left, top, right, bottom), [""] * line_count, buffers)


def _block(data, offset, size, what):
    if offset + size > len(data):
        raise CardFormatError("%s block runs past the end of the file" % what)
    return data[offset:offset + size]


def wallpaper_canvas(card):
    """The card-size 24-bit canvas (rows top row first, stride padded to 4)
    that the tile covers from the card's bottom-left corner."""
    tile = card.tile
    if not tile.desc.size:
        return None
    stride = (card.width * 3 + 3) & ~3
    row_bytes = tile.desc.width * 3
    canvas = bytearray(stride * card.height)
    for k in range(card.height):
        tile_row = tile.pixels[(k % tile.desc.height) * tile.desc.bytes_per_line:][:row_bytes]
        repeated = (tile_row * (card.width * 3 // row_bytes + 1))[:card.width * 3]
        start = (card.height - 1 - k) * stride
        canvas[start:start + len(repeated)] = repeated
    return bytes(canvas)
