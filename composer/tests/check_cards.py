#!/usr/bin/env python3
"""Parses the card files the card file test wrote and compares them with the
cards they were read from: layout as the format gives it, and equal content."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cards  # noqa: E402
import cardfile  # noqa: E402

written = os.path.join(os.environ["SUITE_TESTOUT_UNIX"], "written")
failures = []


def compare(name, got, want, extra_fields=()):
    def check(what, a, b):
        if a != b:
            failures.append("%s: %s is %r, expected %r" % (name, what, a, b))

    check("size", (got.width, got.height), (want.width, want.height))
    check("back style", got.back_style, want.back_style)
    for key in ("wallpaper", "stamp", "photo", "frame"):
        check(key + " path", getattr(got, key + "_path"), cards.reroot(cards.FOLDERS[key], getattr(want, key + "_path")))
    for key in ("stamp_rect", "photo_rect", "frame_rect"):
        check(key, tuple(getattr(got, key)), tuple(getattr(want, key)))
    check("tile descriptor", got.tile.desc, want.tile.desc)
    check("wallpaper as shown", cardfile.wallpaper_canvas(got), cardfile.wallpaper_canvas(want))
    for key in cardfile.BLOCK_ORDER:
        check(key + " descriptor", getattr(got, key).desc, getattr(want, key).desc)
        check(key + " pixels", getattr(got, key).pixels, getattr(want, key).pixels)
    want_palette = want.palette if want.photo.desc.bits_per_pixel == 8 and want.photo.desc.size else None
    check("palette", got.palette, want_palette)
    text_fields = [f for f in want.fields if f.type == "A"] + list(extra_fields)
    check("field count", len(got.fields), len(text_fields))
    for g, w in zip(got.fields, text_fields):
        check(w.name + " record", (g.type, g.name, g.spacing_a, g.spacing_b, g.font, g.color, g.align,
                                   tuple(g.rect), g.lines, g.buffer_count),
              (w.type, w.name, w.spacing_a, w.spacing_b, w.font, w.color, w.align, tuple(w.rect), w.lines,
               len(w.lines) + 20))


def parse(name):
    with open(os.path.join(written, name + ".GLV"), "rb") as f:
        data = f.read()
    try:
        return cardfile.parse(data, strict_layout=True)
    except cardfile.CardFormatError as error:
        failures.append("%s: %s" % (name, error))
        return None


for name, make in list(cards.GOOD.items()) + [("odd", cards.odd_card)]:
    card = parse(name)
    if card:
        compare(name, card, make())

plus = parse("full_plus")
if plus:
    added = cardfile.TextField(name="FIELD4", rect=(1, 2, 30, 40), lines=["added", "two lines"],
                               font=plus.fields[-1].font, color=plus.fields[-1].color, align=plus.fields[-1].align)
    compare("full_plus", plus, cards.full_card(), [added])

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
