#!/usr/bin/python3
"""Makes the imaging test's fixtures: pictures written by Pillow and ImageMagick
in every format and depth the library reads, each with the pixels Pillow
decodes from it (raw RGBA), and a corpus of broken files with the result code
each must give.

usage: make_fixtures.py <folder>
"""
import os
import shutil
import struct
import subprocess
import sys

from PIL import Image

W, H = 37, 23  # odd sizes, so rows need padding in every depth


def source():
    img = Image.new("RGB", (W, H))
    px = img.load()
    for y in range(H):
        for x in range(W):
            px[x, y] = ((x * 255) // (W - 1), (y * 255) // (H - 1), ((x + y) * 97) % 256)
    # a few pure colours in the corners, to see where each row and column lands
    px[0, 0] = (255, 0, 0)
    px[W - 1, 0] = (0, 255, 0)
    px[0, H - 1] = (0, 0, 255)
    px[W - 1, H - 1] = (255, 255, 255)
    return img


def convert(*args):
    subprocess.run(["convert", *args], check=True)


class Table:
    def __init__(self, folder):
        self.folder = folder
        self.lines = []

    def add(self, name, fmt, bpp, tolerance=0, reference=None):
        """Records a fixture; the reference is what Pillow decodes (or is given)."""
        path = os.path.join(self.folder, name)
        img = reference if reference is not None else Image.open(path)
        rgba = img.convert("RGBA")
        with open(path + ".rgba", "wb") as f:
            f.write(rgba.tobytes())
        self.lines.append(f"{name} {fmt} {rgba.width} {rgba.height} {bpp} {tolerance}")

    def write(self):
        with open(os.path.join(self.folder, "table.txt"), "w") as f:
            f.write("\n".join(self.lines) + "\n")


def bmp_rle4(img, path):
    """A 16-colour BMP with RLE4 runs, absolute runs and an end-of-line per row."""
    pal = img.getpalette()[: 16 * 3]
    data = bytearray()
    px = img.load()
    for y in range(img.height - 1, -1, -1):
        row = [px[x, y] for x in range(img.width)]
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and row[x + run] == row[x]:
                run += 1
            if run >= 3 or len(row) - x < 3:
                data += bytes([run, (row[x] << 4) | row[x]])
                x += run
            else:
                n = min(len(row) - x, 8)
                chunk = row[x:x + n]
                if len(chunk) < 3:
                    data += bytes([1, (row[x] << 4) | row[x]])
                    x += 1
                    continue
                packed = bytearray()
                for i in range(0, n, 2):
                    hi = chunk[i]
                    lo = chunk[i + 1] if i + 1 < n else 0
                    packed.append((hi << 4) | lo)
                if len(packed) % 2:
                    packed.append(0)
                data += bytes([0, n]) + packed
                x += n
        data += b"\x00\x00"
    data += b"\x00\x01"
    palette = b"".join(bytes([pal[3 * i + 2], pal[3 * i + 1], pal[3 * i], 0]) for i in range(16))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, img.width, img.height, 1, 4, 2, len(data), 2835, 2835, 16, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def bmp16(src, path, rgb565):
    """A 16-bit BMP: 5-5-5 without masks, or 5-6-5 with bit-field masks."""
    stride = (src.width * 2 + 3) & ~3
    rows = bytearray()
    ref = Image.new("RGB", src.size)
    for y in range(src.height - 1, -1, -1):
        line = bytearray()
        for x in range(src.width):
            r, g, b = src.getpixel((x, y))
            if rgb565:
                v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                ref.putpixel((x, y), (r, g, b))
            else:
                r5, g5, b5 = r >> 3, g >> 3, b >> 3
                v = (r5 << 10) | (g5 << 5) | b5
                ref.putpixel((x, y), ((r5 << 3) | (r5 >> 2), (g5 << 3) | (g5 >> 2), (b5 << 3) | (b5 >> 2)))
            line += struct.pack("<H", v)
        rows += line + b"\0" * (stride - len(line))
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F) if rgb565 else b""
    offset = 54 + len(masks)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, src.width, src.height, 1, 16, 3 if rgb565 else 0, len(rows), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + masks + rows)
    return ref


def pcx_planes(img, path):
    """A 16-colour PCX in four 1-bit planes with the palette in the header."""
    bpl = ((img.width + 7) // 8 + 1) & ~1
    pal = img.getpalette()[: 16 * 3]
    pal += [0] * (48 - len(pal))
    out = bytearray(struct.pack("<BBBBHHHHHH", 0x0A, 5, 1, 1, 0, 0, img.width - 1, img.height - 1, 72, 72))
    out += bytes(pal) + bytes([0, 4]) + struct.pack("<HH", bpl, 1) + bytes(58)
    px = img.load()
    for y in range(img.height):
        line = bytearray(bpl * 4)
        for x in range(img.width):
            for plane in range(4):
                if (px[x, y] >> plane) & 1:
                    line[plane * bpl + x // 8] |= 0x80 >> (x % 8)
        for b in line:  # no runs, single bytes escaped where needed
            if b >= 0xC0:
                out.append(0xC1)
            out.append(b)
    with open(path, "wb") as f:
        f.write(out)


def bmp_top_down(src, path):
    """A 24-bit BMP stored top row first (negative height)."""
    stride = (src.width * 3 + 3) & ~3
    rows = bytearray()
    for y in range(src.height):
        line = bytearray()
        for x in range(src.width):
            r, g, b = src.getpixel((x, y))
            line += bytes([b, g, r])
        rows += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, src.width, -src.height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + rows)


def tga16(src, path, top_down):
    """A 16-bit (5-5-5) Targa; Pillow writes none."""
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, src.width, src.height, 16,
                                0x20 if top_down else 0))
    ref = Image.new("RGB", src.size)
    ys = range(src.height) if top_down else range(src.height - 1, -1, -1)
    for y in ys:
        for x in range(src.width):
            r, g, b = src.getpixel((x, y))
            r5, g5, b5 = r >> 3, g >> 3, b >> 3
            out += struct.pack("<H", (r5 << 10) | (g5 << 5) | b5)
            ref.putpixel((x, y), ((r5 << 3) | (r5 >> 2), (g5 << 3) | (g5 >> 2), (b5 << 3) | (b5 >> 2)))
    with open(path, "wb") as f:
        f.write(out)
    return ref


def cutout(src):
    """RGBA with a fully transparent square in the middle and opaque elsewhere."""
    img = src.convert("RGBA")
    for y in range(6, 16):
        for x in range(10, 25):
            img.putpixel((x, y), (12, 34, 56, 0))
    return img


def fixtures(folder):
    t = Table(folder)
    src = source()
    p = lambda name: os.path.join(folder, name)
    src.save(p("src.png"))
    p256 = src.quantize(256)
    p16 = src.quantize(16)
    mono = src.convert("L").point(lambda v: 255 if v > 110 else 0).convert("1")
    gray = src.convert("L")

    # BMP
    mono.save(p("bmp1.bmp"))
    t.add("bmp1.bmp", 6, 1)
    convert(p("src.png"), "-colors", "16", "-type", "Palette", "BMP3:" + p("bmp4.bmp"))
    t.add("bmp4.bmp", 6, 4)
    bmp_rle4(p16, p("bmp4rle.bmp"))
    t.add("bmp4rle.bmp", 6, 4, reference=p16)
    p256.save(p("bmp8.bmp"))
    t.add("bmp8.bmp", 6, 8)
    convert(p("bmp8.bmp"), "-compress", "RLE", "BMP3:" + p("bmp8rle.bmp"))
    t.add("bmp8rle.bmp", 6, 8, reference=Image.open(p("bmp8.bmp")))
    t.add("bmp16.bmp", 6, 16, reference=bmp16(src, p("bmp16.bmp"), False))
    t.add("bmp16_565.bmp", 6, 16, tolerance=8, reference=bmp16(src, p("bmp16_565.bmp"), True))
    src.save(p("bmp24.bmp"))
    t.add("bmp24.bmp", 6, 24)
    bmp_top_down(src, p("bmp24td.bmp"))
    t.add("bmp24td.bmp", 6, 24, reference=src)
    convert(p("src.png"), "BMP2:" + p("bmp24os2.bmp"))
    t.add("bmp24os2.bmp", 6, 24, reference=src)
    src.convert("RGBA").save(p("bmp32.bmp"))
    t.add("bmp32.bmp", 6, 32)
    convert(p("src.png"), "-alpha", "on", "BMP:" + p("bmp32v5.bmp"))
    t.add("bmp32v5.bmp", 6, 32, reference=src)

    # Targa
    gray.save(p("tga8gray.tga"))
    t.add("tga8gray.tga", 4, 8)
    p256.save(p("tga8map.tga"))
    t.add("tga8map.tga", 4, 8)
    p256.save(p("tga8maprle.tga"), compression="tga_rle")
    t.add("tga8maprle.tga", 4, 8)
    ref16 = tga16(src, p("tga16.tga"), False)
    t.add("tga16.tga", 4, 16, reference=ref16)
    tga16(src, p("tga16top.tga"), True)
    t.add("tga16top.tga", 4, 16, reference=ref16)
    src.save(p("tga24.tga"))
    t.add("tga24.tga", 4, 24)
    src.save(p("tga24rle.tga"), compression="tga_rle")
    t.add("tga24rle.tga", 4, 24)
    src.save(p("tga24top.tga"), orientation=1)
    t.add("tga24top.tga", 4, 24)
    src.convert("RGBA").save(p("tga32.tga"))
    t.add("tga32.tga", 4, 32)
    cutout(src).save(p("tga32cut.tga"), compression="tga_rle")
    t.add("tga32cut.tga", 4, 32)

    # PCX
    mono.save(p("pcx1.pcx"))
    t.add("pcx1.pcx", 1, 1)
    pcx_planes(p16, p("pcx4.pcx"))
    t.add("pcx4.pcx", 1, 4, reference=p16)
    p256.save(p("pcx8.pcx"))
    t.add("pcx8.pcx", 1, 8)
    src.save(p("pcx24.pcx"))
    t.add("pcx24.pcx", 1, 24)

    # JPEG and TIFF (through the system codecs). JPEG gets a picture without
    # the fine blue pattern, which no lossy coder keeps.
    smooth = Image.new("RGB", (W, H))
    for y in range(H):
        for x in range(W):
            smooth.putpixel((x, y), ((x * 255) // (W - 1), (y * 255) // (H - 1), 128))
    smooth.save(p("smooth.bmp"))
    smooth.save(p("jpeg24.jpg"), quality=95)
    t.add("jpeg24.jpg", 10, 24, tolerance=24)
    smooth.convert("L").save(p("jpeg8.jpg"), quality=95)
    t.add("jpeg8.jpg", 10, 8, tolerance=24)
    mono.save(p("tif1.tif"))
    t.add("tif1.tif", 3, 1)
    convert(p("src.png"), "-colors", "16", "-type", "Palette", "-depth", "4", "TIFF:" + p("tif4.tif"))
    t.add("tif4.tif", 3, 4)
    p256.save(p("tif8.tif"))
    t.add("tif8.tif", 3, 8)
    gray.save(p("tif8gray.tif"))
    t.add("tif8gray.tif", 3, 8)
    src.save(p("tif24.tif"))
    t.add("tif24.tif", 3, 24)
    src.save(p("tif24lzw.tif"), compression="tiff_lzw")
    t.add("tif24lzw.tif", 3, 24)
    src.convert("RGBA").save(p("tif32.tif"))
    t.add("tif32.tif", 3, 32)
    t.write()

    # A green cut-out, for smoothing next to the transparent colour.
    cutout(Image.new("RGB", (W, H), (0, 255, 0))).save(p("cutgreen.tga"))

    # Recognised but never loaded, and for the rotation check.
    p256.save(p("pic.gif"))
    convert(p("bmp24.bmp"), "-rotate", "90", "BMP3:" + p("rot90_im.bmp"))
    convert(p("bmp24.bmp"), "-rotate", "270", "BMP3:" + p("rot270_im.bmp"))
    convert(p("bmp24.bmp"), "-rotate", "180", "BMP3:" + p("rot180_im.bmp"))


# ---- the broken corpus: each file and the code it must give ----

def bmp_header(width, height, bpp, compression=0, colors=0, offset=None, data=b"", palette=b""):
    offset = 14 + 40 + len(palette) if offset is None else offset
    return (struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, len(data), 0, 0, colors, 0) +
            palette + data)


def gray_palette(n):
    return b"".join(bytes([i * 255 // max(1, n - 1)] * 3 + [0]) for i in range(n))


def tga_header(image_type, width, height, depth, map_type=0, map_len=0, map_bits=0, descriptor=0):
    return struct.pack("<BBBHHBHHHHBB", 0, map_type, image_type, 0, map_len, map_bits, 0, 0, width, height,
                       depth, descriptor)


def pcx_header(bits, planes, xmax, ymax, bytes_per_line, encoding=1, xmin=0):
    h = struct.pack("<BBBBHHHHHH", 0x0A, 5, encoding, bits, xmin, 0, xmax, ymax, 72, 72)
    h += bytes(48) + bytes([0, planes]) + struct.pack("<HH", bytes_per_line, 1) + bytes(58)
    return h


def wmf(records, objects=0):
    """A placeable metafile of the given (function, parameters) records, its
    object table `objects` slots long."""
    body = b"".join(struct.pack("<IH", 3 + len(params) // 2, function) + params for function, params in records)
    body += struct.pack("<IH", 3, 0)
    words = 9 + len(body) // 2
    return (struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, 100, 100, 1440, 0, 0) +
            struct.pack("<HHHIHIH", 1, 9, 0x300, words, objects, 3, 0) + body)


def broken(folder):
    os.makedirs(folder, exist_ok=True)
    good8 = bmp_header(4, 2, 8, colors=4, palette=gray_palette(4), data=bytes([0, 1, 2, 3, 3, 2, 1, 0]))
    cases = [
        ("empty.bmp", b"", -9),
        ("magic.bmp", b"XX" + good8[2:], -9),
        ("header_cut.bmp", good8[:20], -7),
        ("pixels_cut.bmp", good8[:-3], -7),
        ("palette_cut.bmp", bmp_header(4, 2, 8, colors=200, palette=gray_palette(4)), -7),
        ("huge.bmp", bmp_header(70000, 70000, 24, data=bytes(64)), -11),
        ("overflow.bmp", bmp_header(0x40000000, 0x40000000, 32, data=bytes(64)), -11),
        ("zero_width.bmp", bmp_header(0, 5, 24, data=bytes(64)), -11),
        ("depth7.bmp", bmp_header(4, 2, 7, data=bytes(64)), -12),
        ("compression9.bmp", bmp_header(4, 2, 8, compression=9, colors=4, palette=gray_palette(4), data=bytes(8)), -15),
        ("rle8_on_24.bmp", bmp_header(4, 2, 24, compression=1, data=bytes(32)), -23),
        ("index_past_palette.bmp", bmp_header(4, 2, 8, colors=4, palette=gray_palette(4),
                                              data=bytes([0, 1, 2, 9, 0, 0, 0, 0])), -9),
        ("rle8_run_past_row.bmp", bmp_header(4, 2, 8, compression=1, colors=4, palette=gray_palette(4),
                                             data=bytes([5, 1, 0, 1])), -9),
        ("rle8_abs_past_row.bmp", bmp_header(4, 2, 8, compression=1, colors=4, palette=gray_palette(4),
                                             data=bytes([0, 6, 1, 1, 1, 1, 1, 1, 0, 1])), -9),
        ("rle8_delta_out.bmp", bmp_header(4, 2, 8, compression=1, colors=4, palette=gray_palette(4),
                                          data=bytes([0, 2, 9, 0, 0, 1])), -9),
        ("rle8_rows_past_end.bmp", bmp_header(4, 2, 8, compression=1, colors=4, palette=gray_palette(4),
                                              data=bytes([0, 0, 0, 0, 0, 0, 4, 1, 0, 1])), -9),
        ("rle8_no_end.bmp", bmp_header(4, 2, 8, compression=1, colors=4, palette=gray_palette(4),
                                       data=bytes([4, 1, 0, 0])), -7),
        ("rle4_index.bmp", bmp_header(4, 2, 4, compression=2, colors=2, palette=gray_palette(2),
                                      data=bytes([4, 0x77, 0, 1])), -9),
        ("bitfields_gap.bmp", bmp_header(2, 1, 16, compression=3, data=struct.pack("<III", 0xF00F, 0xF0, 0xF00) +
                                         bytes(4), offset=14 + 40 + 12), -9),
        ("offset_past_end.bmp", bmp_header(4, 2, 24, offset=5000, data=bytes(32)), -7),
        ("tga_type5.tga", tga_header(5, 4, 4, 24) + bytes(48), -9),
        ("tga_depth12.tga", tga_header(2, 4, 4, 12) + bytes(48), -9),
        ("tga_cut.tga", tga_header(2, 4, 4, 24) + bytes(20), -7),
        ("tga_zero.tga", tga_header(2, 0, 4, 24) + bytes(20), -11),
        ("tga_map_index.tga", tga_header(1, 2, 1, 8, map_type=1, map_len=2, map_bits=24) + bytes(6) + bytes([0, 5]), -9),
        ("tga_map_too_long.tga", tga_header(1, 2, 1, 8, map_type=1, map_len=300, map_bits=24) + bytes(900), -9),
        ("tga_map_entry_bits.tga", tga_header(2, 2, 1, 24, map_type=1, map_len=4, map_bits=0) + bytes(6), -12),
        ("tga_rle_run_past_end.tga", tga_header(10, 2, 2, 24) + bytes([0x85, 1, 2, 3]), -9),
        ("tga_rle_cut.tga", tga_header(10, 2, 2, 24) + bytes([0x81, 1, 2, 3]), -7),
        ("tga_huge.tga", tga_header(2, 65535, 65535, 24) + bytes(48), -11),
        ("pcx_cut.pcx", pcx_header(8, 1, 3, 3, 4) + bytes([0xC4]), -7),
        ("pcx_run_past_end.pcx", pcx_header(8, 1, 3, 0, 4) + bytes([0xC9, 7]) + bytes(1) + b"\x0c" + bytes(768), -9),
        ("pcx_bytes_per_line.pcx", pcx_header(8, 1, 99, 0, 4) + bytes(200), -9),
        ("pcx_planes.pcx", pcx_header(8, 2, 3, 0, 4) + bytes(20), -12),
        ("pcx_encoding.pcx", pcx_header(8, 1, 3, 0, 4, encoding=7) + bytes(20), -9),
        ("pcx_inverted.pcx", pcx_header(8, 1, 3, 0, 4, xmin=5) + bytes(20), -11),
        ("wmf_cut.wmf", struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, 100, 100, 1440, 0, 0) +
         struct.pack("<HHHIHIH", 1, 9, 0x300, 5000, 0, 3, 0), -7),
        ("wmf_record_past_end.wmf", struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, 100, 100, 1440, 0, 0) +
         struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + 3, 0, 3, 0) + struct.pack("<IH", 900, 0x20C), -9),
        ("wmf_polygon_count.wmf", wmf([(0x324, struct.pack("<hhhhh", 1000, 0, 0, 10, 10))]), -9),
        ("wmf_text_length.wmf", wmf([(0x521, struct.pack("<h", 500) + b"ab" + struct.pack("<hh", 0, 0))]), -9),
        ("wmf_dib_too_big.wmf", wmf([(0xF43, struct.pack("<IHhhhhhhhh", 0xCC0020, 0, 1, 1, 0, 0, 1, 1, 0, 0) +
                                     struct.pack("<IiiHHIIiiII", 40, 4000, 4000, 1, 24, 0, 0, 0, 0, 0, 0) +
                                     bytes(16))]), -9),
        ("wmf_object_index.wmf", wmf([(0x12D, struct.pack("<H", 0xFF00))]), -9),
        ("wmf_region_scans.wmf", wmf([(0x6FF, struct.pack("<hhihhhhhhh", 0, 6, 0, 0, 50, 0, 0, 0, 9, 9) +
                                       struct.pack("<hhhhhh", 2, 0, 9, 0, 9, 2))]), -9),
        # Records whose parameters hold less than playback reads of them.
        ("wmf_palette_slot.wmf", wmf([(0x234, struct.pack("<H", 0x7FFF))], objects=1), -9),
        ("wmf_brush_dib_pattern.wmf", wmf([(0x2FC, struct.pack("<HIH", 5, 0, 0x1234))], objects=1), -9),
        ("wmf_brush_pattern_pointer.wmf", wmf([(0x2FC, struct.pack("<HIH", 6, 0, 0x1234))], objects=1), -9),
        ("wmf_frame_region_short.wmf", wmf([(0x429, struct.pack("<HH", 0, 0))], objects=2), -9),
        ("wmf_font_short.wmf", wmf([(0x2FB, struct.pack("<hhh", -20, 0, 0))], objects=1), -9),
        ("wmf_textout_negative_length.wmf", wmf([(0x521, struct.pack("<H", 0x8000) + bytes(0x8000) +
                                                 struct.pack("<hh", 0, 0))]), -9),
        ("wmf_exttextout_glyph_indexes.wmf", wmf([(0xA32, struct.pack("<hhHH", 0, 0, 4, 0x10) + b"abcd")]), -9),
        ("wmf_dibbitblt_short.wmf", wmf([(0x940, struct.pack("<IHHHH", 0xCC0020, 0, 0, 4, 4))]), -9),
        ("wmf_bitblt_bits_short.wmf", wmf([(0x922, struct.pack("<IHHHHHHHHHH", 0xCC0020, 0, 0, 8, 8, 0, 64, 64, 0,
                                                                 1, 8) + bytes(8))]), -9),
        ("wmf_region_band_past_record.wmf", wmf([(0x6FF, struct.pack("<hhihhhhhhh", 0, 6, 0, 0, 1, 0, 0, 0, 9, 9) +
                                                  struct.pack("<hhhhh", 2, 0, 9, 0, 9))]), -9),
        ("jpeg_cut.jpg", b"\xff\xd8\xff\xe0" + bytes(10), -9),
        ("tiff_cut.tif", b"II*\x00\x08\x00\x00\x00" + bytes(4), -9),
    ]
    with open(os.path.join(folder, "expected.txt"), "w") as f:
        for name, data, code in cases:
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
            f.write(f"{name} {code}\n")


def main():
    folder = sys.argv[1]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    fixtures(folder)
    broken(os.path.join(folder, "broken"))


if __name__ == "__main__":
    main()
