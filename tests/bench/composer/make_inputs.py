#!/usr/bin/env python3
"""Generated inputs of the composer benchmark, in the folder given: photo-like
JPEG files of quality 90 as a phone makes them, 4000 x 3000 (12 Mpix) and
8000 x 6000 (48 Mpix): smooth shapes, gradients and grain. The same bytes on
every run; files already there are kept."""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def photo(width, height):
    small = (width // 8, height // 8)
    base = Image.merge("RGB", (
        Image.linear_gradient("L").resize(small),
        Image.radial_gradient("L").resize(small),
        Image.effect_mandelbrot(small, (-2.2, -1.2, 1.0, 1.2), 60),
    ))
    rng = random.Random(5)
    draw = ImageDraw.Draw(base)
    for _ in range(60):
        x, y = rng.randrange(small[0]), rng.randrange(small[1])
        r = rng.randrange(5, small[0] // 12)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=tuple(rng.randrange(256) for _ in range(3)))
    base = base.filter(ImageFilter.GaussianBlur(3)).resize((width, height), Image.Resampling.BICUBIC)
    grain = Image.merge("RGB", [Image.effect_noise((width, height), 30) for _ in range(3)])
    return Image.blend(base, grain, 0.15)


for name, size in (("photo12.jpg", (4000, 3000)), ("photo48.jpg", (8000, 6000))):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        photo(*size).save(path, quality=90)
