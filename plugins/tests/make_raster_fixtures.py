#!/usr/bin/env python3
"""Writes the fixtures of rastercodec_test into the folder given: JPEG, TIFF, PCX
and Targa files made by Pillow (and one 16-colour PCX built by hand, a depth
Pillow does not write). Beside each <name>.<ext> goes <name>.expect: the plug-in
that reads it, what the header read must report, and the picture as Pillow
decodes it (RGB top row first; for 32-bit Targa also the alpha), with the
tolerance a lossy format needs."""
import os
import struct
import sys

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def stride(bits, width):
    return (bits * width + 31) // 32 * 4


def pattern(width, height, mode, seed=0):
    """A picture with edges and gradients, the same on every run."""
    im = Image.new("RGB", (width, height))
    im.putdata([((x * 37 + y * 11 + seed) % 256, (x * 5 + y * 23) % 256, (x * y + 3 * seed) % 256)
                for y in range(height) for x in range(width)])
    if mode == "RGB":
        return im
    if mode == "P":
        return im.quantize(colors=200)
    return im.convert(mode)


def smooth(width, height):
    """Slow gradients, which a lossy coder keeps close."""
    im = Image.new("RGB", (width, height))
    im.putdata([(x * 255 // width, y * 255 // height, (x + y) * 127 // (width + height))
                for y in range(height) for x in range(width)])
    return im


def file_dpi(name):
    """The resolution as Pillow reads it back from the file written."""
    for ext in ("pcx", "tga", "jpg", "tif"):
        path = os.path.join(out, name + "." + ext)
        if os.path.exists(path):
            dpi = Image.open(path).info.get("dpi", (0, 0))
            return round(dpi[0]), round(dpi[1])
    raise FileNotFoundError(name)


def jpeg_scan_start(data):
    """The offset right after the first scan's header."""
    at = 2
    while True:
        marker = data[at + 1]
        length = data[at + 2] << 8 | data[at + 3]
        at += 2 + length
        if marker == 0xDA:
            return at


def tiff_pixels_start(path):
    """The first strip's offset when the directory lies before every strip
    (Pillow's own writer); None when it lies after them (libtiff's)."""
    im = Image.open(path)
    first_strip = min(im.tag_v2[273])
    directory = int.from_bytes(open(path, "rb").read(8)[4:8], "little" if im.tag_v2.prefix == b"II" else "big")
    return first_strip if directory < first_strip else None


def write_expect(name, plugin, image, bits, answer=1, tolerance=0, alpha=None, colours=None):
    rgb = image.convert("RGB")
    dpi = file_dpi(name)
    fields = {
        "plugin": plugin,
        "answer": answer,
        "width": image.size[0],
        "height": image.size[1],
        "bitsPerPixel": 24 if bits == 32 else bits,
        "bytesPerLine": stride(bits, image.size[0]),
        "xResolution": dpi[0],
        "yResolution": dpi[1],
        "tolerance": tolerance,
        "rgb": rgb.tobytes().hex(),
    }
    if colours is not None:
        fields["colours"] = colours
    # Where the header read leaves the file: after the fixed header (and a
    # Targa file's identification and colour map), after a JPEG file's scan
    # header, after a TIFF file's first eight bytes. `headerEnd` is how much of
    # the file a header read needs: the file cut there still gives its header.
    for ext in ("pcx", "tga", "jpg", "tif"):
        path = os.path.join(out, name + "." + ext)
        if not os.path.exists(path):
            continue
        data = open(path, "rb").read()
        if ext == "pcx":
            fields["pixelOffset"] = fields["headerEnd"] = 128
        elif ext == "tga":
            map_bytes = (data[5] | data[6] << 8) * ((data[7] + 7) // 8) if data[1] == 1 else 0
            fields["pixelOffset"] = fields["headerEnd"] = 18 + data[0] + map_bytes
        elif ext == "jpg":
            fields["pixelOffset"] = fields["headerEnd"] = jpeg_scan_start(data)
        else:
            fields["pixelOffset"] = 8
            end = tiff_pixels_start(path)
            if end is not None:
                fields["headerEnd"] = end
    if alpha is not None:
        fields["alpha"] = alpha.hex()
    with open(os.path.join(out, name + ".expect"), "w") as f:
        for key, value in fields.items():
            f.write(f"{key} {value}\n")


def save(name, ext, image, **options):
    path = os.path.join(out, name + "." + ext)
    image.save(path, **options)
    return path


# --- PCX ---------------------------------------------------------------------
im = pattern(13, 7, "1")
save("pcx_1bit", "pcx", im)
write_expect("pcx_1bit", "pcxcodec.dll", im, 1, colours=2)
im = pattern(21, 9, "P")
save("pcx_8bit", "pcx", im)
write_expect("pcx_8bit", "pcxcodec.dll", im, 8, colours=256)
im = pattern(10, 6, "L")
save("pcx_grey", "pcx", im, dpi=(150, 150))
write_expect("pcx_grey", "pcxcodec.dll", im, 8, colours=256)
im = pattern(17, 5, "RGB")
save("pcx_24bit", "pcx", im, dpi=(300, 300))
write_expect("pcx_24bit", "pcxcodec.dll", im, 24)


def pcx_16_colours(name):
    """Four bit planes of one bit each, run-length coded, with the header's table."""
    width, height = 11, 4
    table = [(i * 16, 255 - i * 16, (i * 97) % 256) for i in range(16)]
    pixels = [[(x + 3 * y) % 16 for x in range(width)] for y in range(height)]
    plane_bytes = 2  # (11 + 7) // 8, rounded to even
    header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 1, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(v for c in table for v in c) + b"\0" + bytes([4])
    header += struct.pack("<HH", plane_bytes, 1) + bytes(58)
    body = bytearray()
    for row in pixels:
        line = bytearray()
        for plane in range(4):
            bits = bytearray(plane_bytes)
            for x, v in enumerate(row):
                if v >> plane & 1:
                    bits[x // 8] |= 0x80 >> (x % 8)
            line += bits
        for b in line:  # every byte as a run of one, the coder's worst case
            body += bytes([0xC1, b])
    with open(os.path.join(out, name + ".pcx"), "wb") as f:
        f.write(header + body)
    im = Image.new("RGB", (width, height))
    im.putdata([table[v] for row in pixels for v in row])
    write_expect(name, "pcxcodec.dll", im, 4, colours=16)


pcx_16_colours("pcx_4bit")

# --- Targa -------------------------------------------------------------------
im = pattern(9, 5, "RGB")
save("tga_24bit", "tga", im)
write_expect("tga_24bit", "tgacodec.dll", im, 24)
im = pattern(30, 4, "RGB", seed=5)
save("tga_24bit_rle", "tga", im, rle=True)
write_expect("tga_24bit_rle", "tgacodec.dll", im, 24)
im = pattern(7, 6, "P")
save("tga_mapped", "tga", im)
write_expect("tga_mapped", "tgacodec.dll", im, 8)
im = pattern(8, 3, "L")
save("tga_grey", "tga", im)
write_expect("tga_grey", "tgacodec.dll", im, 8, colours=256)


def rgba(width, height):
    im = pattern(width, height, "RGB").convert("RGBA")
    im.putalpha(Image.frombytes("L", (width, height),
                                bytes((0, 255, 128, 1)[(x + y) % 4] for y in range(height) for x in range(width))))
    return im


for name, options in (("tga_32bit", {}), ("tga_32bit_rle", {"rle": True}),
                      ("tga_32bit_top", {"orientation": 1})):
    im = rgba(6, 5)
    save(name, "tga", im, **options)
    transparency = bytes(255 - a for a in im.getchannel("A").tobytes())
    write_expect(name, "tgacodec.dll", im, 32, answer=3, alpha=transparency)

# --- JPEG --------------------------------------------------------------------
im = smooth(40, 24)
save("jpeg_colour", "jpg", im, quality=95, dpi=(200, 200))
write_expect("jpeg_colour", "jpgcodec.dll", im, 24, tolerance=12)
im = smooth(16, 16).convert("L")
save("jpeg_grey", "jpg", im, quality=95)
write_expect("jpeg_grey", "jpgcodec.dll", im, 8, tolerance=12, colours=256)

# --- TIFF --------------------------------------------------------------------
im = pattern(12, 5, "RGB")
save("tiff_24bit", "tif", im, dpi=(240, 240))
write_expect("tiff_24bit", "tifcodec.dll", im, 24)
im = pattern(19, 6, "RGB", seed=9)
save("tiff_lzw", "tif", im, compression="tiff_lzw", dpi=(72, 72))
write_expect("tiff_lzw", "tifcodec.dll", im, 24)
im = pattern(21, 7, "1")
save("tiff_1bit", "tif", im, dpi=(300, 300))
write_expect("tiff_1bit", "tifcodec.dll", im, 1, colours=2)
im = pattern(35, 9, "1")
save("tiff_1bit_g4", "tif", im, compression="group4", dpi=(200, 200))
write_expect("tiff_1bit_g4", "tifcodec.dll", im, 1, colours=2)
im = pattern(11, 4, "P")
save("tiff_mapped", "tif", im, dpi=(96, 96))
write_expect("tiff_mapped", "tifcodec.dll", im, 8, colours=256)
im = pattern(9, 3, "L")
save("tiff_grey", "tif", im, dpi=(96, 96))
write_expect("tiff_grey", "tifcodec.dll", im, 8, colours=256)

# --- Larger pictures: many rows, odd widths, several strips ------------------
# Big enough that a reader working in strips or runs of rows crosses their
# borders; the sizes leave padding at the end of each row.


def photo(width, height):
    """Smooth shapes with grain, as a camera's picture has them."""
    base = Image.merge("RGB", (
        Image.linear_gradient("L").resize((width, height)),
        Image.radial_gradient("L").resize((width, height)),
        Image.linear_gradient("L").rotate(90).resize((width, height)),
    ))
    grain = Image.merge("RGB", [Image.effect_noise((width, height), 24 + 8 * i) for i in range(3)])
    return Image.blend(base, grain, 0.25)


im = photo(333, 251)
save("jpeg_photo", "jpg", im, quality=90)
write_expect("jpeg_photo", "jpgcodec.dll", im, 24, tolerance=64)
im = photo(61, 45)
save("jpeg_cmyk", "jpg", im.convert("CMYK"), quality=95)
# The CMYK colours as the system's converter makes them, not as Pillow does:
# the recorded outputs hold them (outputs.txt).
write_expect("jpeg_cmyk", "jpgcodec.dll", im, 24, tolerance=255)
im = photo(301, 203)
save("tiff_photo", "tif", im, dpi=(300, 300))
write_expect("tiff_photo", "tifcodec.dll", im, 24)
save("tiff_photo_lzw", "tif", im, compression="tiff_lzw", dpi=(300, 300))
write_expect("tiff_photo_lzw", "tifcodec.dll", im, 24)
save("pcx_photo", "pcx", im)
write_expect("pcx_photo", "pcxcodec.dll", im, 24)
save("tga_photo_rle", "tga", im, rle=True)
write_expect("tga_photo_rle", "tgacodec.dll", im, 24)
im8 = im.quantize(colors=256)
save("pcx_photo_8bit", "pcx", im8)
write_expect("pcx_photo_8bit", "pcxcodec.dll", im8, 8, colours=256)

# Taller pictures, read a band of rows at a time: several bands and a short
# last one, with and without padding at the end of each row.
im = photo(401, 600)
save("tiff_photo_tall", "tif", im, dpi=(300, 300))
write_expect("tiff_photo_tall", "tifcodec.dll", im, 24)
im = photo(400, 1000)
save("tga_photo_tall", "tga", im)
write_expect("tga_photo_tall", "tgacodec.dll", im, 24)


def tiff_rgba(name):
    """Alpha with fully clear pixels: they come out in a colour no other pixel
    has, the first free one from magenta upward."""
    im = pattern(23, 9, "RGB").convert("RGBA")
    im.putalpha(Image.frombytes("L", im.size, bytes((0, 255, 90)[(x * y) % 3] for y in range(9) for x in range(23))))
    save(name, "tif", im, dpi=(72, 72))
    used = {p[:3] for p in im.getdata() if p[3]}
    key = next(c for c in ((v >> 16 & 255, v >> 8 & 255, v & 255) for v in range(0xFF00FF, 1 << 24)) if c not in used)
    shown = Image.new("RGB", im.size)
    shown.putdata([p[:3] if p[3] else key for p in im.getdata()])
    write_expect(name, "tifcodec.dll", shown, 24)


tiff_rgba("tiff_rgba")


def tga_hand_built(name, descriptor, depth, packets, width, height, picture):
    """A run-length Targa file whose packets run across rows."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, width, height, depth, descriptor)
    with open(os.path.join(out, name + ".tga"), "wb") as f:
        f.write(header + packets)
    im = Image.new("RGB", (width, height))
    im.putdata(picture)
    write_expect(name, "tgacodec.dll", im, 24)


def tga_runs(name, descriptor, depth=24):
    width, height = 5, 3
    colours = [((i * 40) % 256, (i * 90) % 256, (255 - i * 30) % 256) for i in range(width * height)]
    # Packets of 4, 7 and 4 pixels: the second repeats one colour across a row end.
    runs = [(False, colours[0:4]), (True, [colours[4]] * 7), (False, colours[11:15])]
    packets = b""
    in_file_order = []
    for repeated, pixels in runs:
        in_file_order += pixels
        if depth == 24:
            code = [bytes((b, g, r)) for r, g, b in pixels]
        else:  # 16 bits, 5-5-5 with the top bit set
            code = [struct.pack("<H", 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3) for r, g, b in pixels]
        if repeated:
            packets += bytes([0x80 | (len(pixels) - 1)]) + code[0]
        else:
            packets += bytes([len(pixels) - 1]) + b"".join(code)
    if depth == 16:
        in_file_order = [(r >> 3 << 3 | r >> 5, g >> 3 << 3 | g >> 5, b >> 3 << 3 | b >> 5) for r, g, b in in_file_order]
    rows = [in_file_order[y * width:(y + 1) * width] for y in range(height)]
    if descriptor & 0x10:  # right to left
        rows = [row[::-1] for row in rows]
    if not descriptor & 0x20:  # bottom to top
        rows = rows[::-1]
    tga_hand_built(name, descriptor, depth, packets, width, height, [p for row in rows for p in row])


tga_runs("tga_runs_bottom", 0)
tga_runs("tga_runs_top_right", 0x30)
tga_runs("tga_runs_16bit", 0x21, depth=16)
