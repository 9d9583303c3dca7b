"""Renders the card printed by glenvo_printing_test with Ghostscript and finds
the card on the page: blue from the top left of the printable area, as wide as
the printable area, 352/500 of that high, with dark letters in its lower right."""
import os
import subprocess
import sys

from PIL import Image

out = os.environ["SUITE_TESTOUT_UNIX"]
ps = os.path.join(out, "card.ps")
png = os.path.join(out, "card.png")
subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r50", "-sDEVICE=png16m",
                "-sOutputFile=" + png, ps], check=True)
page = Image.open(png).convert("RGB")
w, h = page.size
blue = [(x, y) for y in range(h) for x in range(w)
        if page.getpixel((x, y))[2] > 150 and page.getpixel((x, y))[0] < 80]
if not blue:
    sys.exit("no card on the page")
left = min(x for x, _ in blue); right = max(x for x, _ in blue)
top = min(y for _, y in blue); bottom = max(y for _, y in blue)
card_w, card_h = right - left + 1, bottom - top + 1
errors = []
if left > w * 0.1 or top > h * 0.1:
    errors.append("card not at the top left: %d,%d" % (left, top))
if card_w < w * 0.8:
    errors.append("card does not fill the width: %d of %d" % (card_w, w))
if abs(card_h / card_w - 352 / 500) > 0.03:
    errors.append("proportions lost: %dx%d" % (card_w, card_h))
dark = sum(1 for y in range(top + card_h // 2, bottom) for x in range(left + card_w // 2, right)
           if sum(page.getpixel((x, y))) < 120)
if dark < 20:
    errors.append("no text in the card's lower right (%d dark pixels)" % dark)
if errors:
    sys.exit("; ".join(errors))
print("card %dx%d at %d,%d on a %dx%d page, %d text pixels" % (card_w, card_h, left, top, w, h, dark))
