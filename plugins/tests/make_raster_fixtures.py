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
    # Targa file's identification and colour map).
    for ext in ("pcx", "tga"):
        path = os.path.join(out, name + "." + ext)
        if os.path.exists(path):
            head = open(path, "rb").read(18)
            if ext == "pcx":
                fields["pixelOffset"] = 128
            else:
                map_bytes = (head[5] | head[6] << 8) * ((head[7] + 7) // 8) if head[1] == 1 else 0
                fields["pixelOffset"] = 18 + head[0] + map_bytes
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
