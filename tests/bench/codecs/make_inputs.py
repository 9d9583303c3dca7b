#!/usr/bin/env python3
"""Generated inputs of the codec benchmark, in the folder given: a 4000 x 3000
photo-like picture (smooth shapes, gradients and grain, reduced to 256 colours
with dithering, as a photo saved as GIF is) and a picture of random indexes, as
GIF files; the photo as 24-bit and 8-bit BMP files, as a JPEG file of quality
90, as uncompressed and LZW TIFF files (in strips of 64 KB, as libtiff writes
them), and as 24-bit PCX and Targa files. The same bytes on every run; files
already there are kept."""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter, TiffImagePlugin

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
WIDTH, HEIGHT = 4000, 3000


def photo():
    base = Image.merge("RGB", (
        Image.linear_gradient("L").resize((WIDTH, HEIGHT)),
        Image.radial_gradient("L").resize((WIDTH, HEIGHT)),
        Image.effect_mandelbrot((WIDTH, HEIGHT), (-2.2, -1.2, 1.0, 1.2), 60),
    ))
    rng = random.Random(7)
    draw = ImageDraw.Draw(base)
    for _ in range(120):
        x, y = rng.randrange(WIDTH), rng.randrange(HEIGHT)
        r = rng.randrange(10, 250)
        colour = tuple(rng.randrange(256) for _ in range(3))
        draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
    base = base.filter(ImageFilter.GaussianBlur(12))
    grain = Image.merge("RGB", [Image.effect_noise((WIDTH, HEIGHT), 40) for _ in range(3)])
    return Image.blend(base, grain, 0.2)


def noise():
    rng = random.Random(11)
    im = Image.frombytes("P", (WIDTH, HEIGHT), rng.randbytes(WIDTH * HEIGHT))
    im.putpalette([rng.randrange(256) for _ in range(768)])
    return im


def wanted(*names):
    return any(not os.path.exists(os.path.join(out, n)) for n in names)


if wanted("photo.gif", "photo24.bmp", "photo8.bmp"):
    picture = photo()
    picture.save(os.path.join(out, "photo24.bmp"))
    reduced = picture.quantize(256, dither=Image.Dither.FLOYDSTEINBERG)
    reduced.save(os.path.join(out, "photo.gif"), interlace=False)
    reduced.save(os.path.join(out, "photo8.bmp"))
if wanted("photo.jpg", "photo.tif", "photo_lzw.tif", "photo.pcx", "photo.tga"):
    picture = Image.open(os.path.join(out, "photo24.bmp")).convert("RGB")
    picture.save(os.path.join(out, "photo.jpg"), quality=90)
    TiffImagePlugin.WRITE_LIBTIFF = True
    picture.save(os.path.join(out, "photo.tif"), compression="raw")
    picture.save(os.path.join(out, "photo_lzw.tif"), compression="tiff_lzw")
    TiffImagePlugin.WRITE_LIBTIFF = False
    picture.save(os.path.join(out, "photo.pcx"))
    picture.save(os.path.join(out, "photo.tga"))
if wanted("noise.gif"):
    noise().save(os.path.join(out, "noise.gif"), interlace=False)
