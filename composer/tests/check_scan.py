#!/usr/bin/env python3
"""Decodes the photo files that scanned pictures became (one folder per depth)
with Pillow and compares them with the test source's pixel rule: sample
(7x + 13y + 50c) mod 256 for channel c, black-and-white pixels white where
x // 8 + y // 8 is even. The JPEG copy is compared within its loss, and must
match far better upright than upside down."""
import os
import sys

from PIL import Image

OUT = os.environ["SUITE_TESTOUT_UNIX"]
WIDTH, HEIGHT = 40, 30


def sample(x, y, c):
    return (7 * x + 13 * y + 50 * c) % 256


CASES = {
    "scan 8": (".BMP", lambda x, y: (sample(x, y, 0),) * 3, 0),
    "scan 24": (".JPG", lambda x, y: tuple(sample(x, y, c) for c in range(3)), 24),
    "scan 1": (".TIF", lambda x, y: (255,) * 3 if (x // 8 + y // 8) % 2 == 0 else (0,) * 3, 0),
}

failures = []
for folder, (extension, rule, tolerance) in CASES.items():
    names = os.listdir(os.path.join(OUT, folder))
    if len(names) != 1 or not names[0].startswith("~S") or not names[0].endswith(extension):
        failures.append(f"{folder}: {names}, expected one ~S*{extension}")
        continue
    image = Image.open(os.path.join(OUT, folder, names[0]))
    if image.size != (WIDTH, HEIGHT):
        failures.append(f"{folder}: size {image.size}")
        continue
    if extension == ".TIF" and image.mode != "1":
        failures.append(f"{folder}: mode {image.mode}, expected 1")
    pixels = image.convert("RGB").load()
    upright = flipped = worst = 0
    for y in range(HEIGHT):
        for x in range(WIDTH):
            want = rule(x, y)
            upright += sum(abs(a - b) for a, b in zip(pixels[x, y], want))
            flipped += sum(abs(a - b) for a, b in zip(pixels[x, HEIGHT - 1 - y], want))
            worst = max(worst, max(abs(a - b) for a, b in zip(pixels[x, y], want)))
    count = 3 * WIDTH * HEIGHT
    if tolerance == 0:
        if worst:
            failures.append(f"{folder}: pixels differ from the source's picture by up to {worst}")
    # The pattern's sharp wrap-arounds cost a JPEG much; upside down costs more.
    elif upright / count > tolerance or flipped < 3 * upright:
        failures.append(f"{folder}: mean difference {upright / count:.1f} from the source's picture "
                        f"(upside down {flipped / count:.1f})")

for failure in failures:
    print("check_scan:", failure)
sys.exit(1 if failures else 0)
