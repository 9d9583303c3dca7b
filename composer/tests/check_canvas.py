#!/usr/bin/env python3
"""Checks what the canvas test left: the cards saved after each drag (their
rectangles), and the canvas captured from the screen against a composite of
the kit's start template made here from the card file, layer by layer."""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "composer"))
import cardfile  # noqa: E402

out = os.environ["SUITE_TESTOUT_UNIX"]
install = os.environ["SUITE_INSTALL_UNIX"]
failures = []

# The card every drag starts from.
START = {"stamp": (380, 20, 477, 108), "frame": (100, 50, 299, 249), "photo": (130, 80, 269, 219),
         "field": (20, 260, 120, 290)}

# What each drag leaves in the saved card; rectangles not named stay as they started.
EXPECTED = {
    "stamp_moved": {"stamp": (390, 25, 487, 113)},
    "stamp_past_right_edge": {"stamp": (402, 20, 499, 108)},
    "stamp_past_top_left": {"stamp": (0, 0, 97, 88)},
    "frame_moved_takes_photo": {"frame": (110, 50, 309, 249), "photo": (140, 80, 279, 219)},
    "photo_border_is_frame": {"frame": (110, 55, 309, 254), "photo": (140, 85, 279, 224)},
    "photo_moved_stays_in_frame": {"photo": (100, 80, 239, 219)},
    "photo_left_edge_stops_at_frame": {"photo": (100, 80, 269, 219)},
    "photo_corner_keeps_32": {"photo": (130, 80, 162, 112)},
    "photo_edge_far_above": {"photo": (150, 80, 269, 219)},
    "photo_top_right_corner": {"photo": (130, 120, 299, 219)},
    "field_past_left_edge": {"field": (0, 260, 100, 290)},
    "field_past_bottom": {"field": (20, 321, 120, 351)},
}


def check_drags():
    for name, changes in EXPECTED.items():
        path = os.path.join(out, name + ".GLV")
        try:
            with open(path, "rb") as f:
                card = cardfile.parse(f.read())
        except (OSError, cardfile.CardFormatError) as error:
            failures.append("%s: %s" % (name, error))
            continue
        want = dict(START, **changes)
        got = {"stamp": tuple(card.stamp_rect), "frame": tuple(card.frame_rect), "photo": tuple(card.photo_rect),
               "field": tuple(card.fields[0].rect) if card.fields else None}
        for key in want:
            if got[key] != want[key]:
                failures.append("%s: %s rectangle %r, expected %r" % (name, key, got[key], want[key]))


def composite(card, with_photo):
    """The card as the screen shows it, rows top first, (r, g, b) pixels."""
    width, height = card.width, card.height
    stride = (width * 3 + 3) & ~3
    canvas = cardfile.wallpaper_canvas(card)
    pixels = [[list(canvas[y * stride + x * 3:y * stride + x * 3 + 3]) for x in range(width)] for y in range(height)]

    stamp, mask = card.stamp, card.stamp_mask
    sw, sh = stamp.desc.width, stamp.desc.height
    for r in range(sh):
        for c in range(sw):
            x, y = card.stamp_rect[0] + c, card.stamp_rect[1] + r
            if not (0 <= x < width and 0 <= y < height):
                continue
            offset = ((sw + 3) & ~3) * r + c
            a = mask.pixels[offset] if offset < len(mask.pixels) else 0
            s = stamp.pixels[((sw * 3 + 3) & ~3) * r + c * 3:][:3]
            d = pixels[y][x]
            pixels[y][x] = [(s[k] * a + d[k] * (255 - a) + 255) >> 8 for k in range(3)]

    frame, frame_mask, photo = card.frame, card.frame_mask, card.photo
    fl, ft, fr, fb = card.frame_rect
    pl, pt, pr, pb = card.photo_rect
    ox, oy, win_w, win_h = pl - fl, pt - ft, pr - pl, pb - pt
    columns = (max(ox, 30), min(pr - fl, fr - fl - 30))
    rows = (max(oy, 30), min(pb - ft, fb - ft - 30))
    pw, ph = photo.desc.width, photo.desc.height
    for r in range(frame.desc.height):
        y = ft + r
        if not 0 <= y < height:
            continue
        photo_row = None
        if with_photo and rows[0] <= r < rows[1]:
            photo_row = min((win_h // 2 + (r - oy) * ph) // win_h, ph - 1)
        for c in range(frame.desc.width):
            x = fl + c
            if not 0 <= x < width:
                continue
            under = pixels[y][x]
            if photo_row is not None and columns[0] <= c < columns[1]:
                column = (c - ox) * pw // win_w
                under = list(photo.pixels[photo.desc.bytes_per_line * photo_row + column * 3:][:3])
            f = frame.pixels[frame.desc.bytes_per_line * r + c * 3:][:3]
            m = frame_mask.pixels[frame_mask.desc.bytes_per_line * r + c]
            pixels[y][x] = [(f[k] * (255 - m) + under[k] * m + 255) >> 8 for k in range(3)]
    return [[(p[2], p[1], p[0]) for p in row] for row in pixels]


def inside(rect, x, y, grow=0):
    return rect[0] - grow <= x < rect[2] + grow and rect[1] - grow <= y < rect[3] + grow


def compare_shot(name, card, with_photo):
    path = os.path.join(out, name)
    try:
        shot = Image.open(path).convert("RGB")
    except OSError as error:
        failures.append("%s: %s" % (name, error))
        return
    if shot.size != (card.width, card.height):
        failures.append("%s: the canvas is %r, the card %r" % (name, shot.size, (card.width, card.height)))
        return
    want = composite(card, with_photo)
    got = shot.load()
    # Text is drawn by the system's font engine: its rectangles are left out.
    skipped = [f.rect for f in card.fields]
    if not with_photo:
        skipped.append(card.photo_rect)
    wrong = []
    for y in range(card.height):
        for x in range(card.width):
            if any(inside(rect, x, y, 4) for rect in skipped):
                continue
            if max(abs(a - b) for a, b in zip(got[x, y], want[y][x])) > 2:
                wrong.append((x, y, got[x, y], want[y][x]))
    if wrong:
        failures.append("%s: %d pixels differ from the composite, first %r" % (name, len(wrong), wrong[:3]))
    if not with_photo:
        reds = sum(1 for y in range(card.photo_rect[1], card.photo_rect[3])
                   for x in range(card.photo_rect[0], card.photo_rect[2]) if got[x, y] == (255, 0, 0))
        if reds < 50:
            failures.append("%s: the placeholder's red letters are missing (%d red pixels)" % (name, reds))


check_drags()
with open(os.path.join(install, "Cards", "GREETING.CTP"), "rb") as f:
    greeting = cardfile.parse(f.read())
compare_shot("greeting.bmp", greeting, True)
compare_shot("greeting_without_photo.bmp", greeting, False)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
