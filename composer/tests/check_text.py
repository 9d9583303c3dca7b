#!/usr/bin/env python3
"""Checks the card the text test saved after the Text Setting dialog made and
changed a field, and that the captured canvas shows the field in its colour."""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "composer"))
import cardfile  # noqa: E402

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []

try:
    with open(os.path.join(out, "text.GLV"), "rb") as f:
        card = cardfile.parse(f.read())
except (OSError, cardfile.CardFormatError) as error:
    failures.append("text card: %s" % error)
else:
    if len(card.fields) != 1:
        failures.append("%d fields saved" % len(card.fields))
    else:
        field = card.fields[0]
        font = field.font
        got = (font.face, font.height, font.weight, font.italic, font.underline, field.color, field.align,
               field.lines, field.rect[2], field.rect[1])
        want = ("Liberation Serif", 24, 700, 1, 1, 0x800000, 2, ["Hello", "there", "World"], 140, 50)
        if got != want:
            failures.append("saved field %r, expected %r" % (got, want))

# The canvas as it was painted: the field's words in navy inside its rectangle.
try:
    shot = Image.open(os.path.join(out, "text.bmp")).convert("RGB")
    with open(os.path.join(out, "text_rect.txt")) as f:
        left, top, right, bottom = (int(v) for v in f.read().split())
except (OSError, ValueError) as error:
    failures.append("canvas capture: %s" % error)
else:
    navy = sum(shot.getpixel((x, y)) == (0, 0, 128) for y in range(top, bottom) for x in range(left, right))
    if navy < 40:
        failures.append("only %d navy pixels in the field's rectangle %r" % (navy, (left, top, right, bottom)))
    # The field was red before its colour changed: nothing of that is left
    # (left of the small frame in the corner, where the placeholder is red).
    red = sum(shot.getpixel((x, y)) == (255, 0, 0) for y in range(shot.size[1]) for x in range(400))
    if red:
        failures.append("%d red pixels of the field's earlier look are still shown" % red)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
