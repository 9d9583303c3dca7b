#!/usr/bin/env python3
"""Checks what the canvas test left: the cards saved after each drag (their
rectangles), and the canvas captured from the screen against a composite of
the kit's start template made here from the card file, layer by layer."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "composer"))
import cardfile  # noqa: E402

sys.path.insert(0, HERE)
import cardcomposite  # noqa: E402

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


check_drags()
with open(os.path.join(install, "Cards", "GREETING.CTP"), "rb") as f:
    greeting = cardfile.parse(f.read())
cardcomposite.compare_shot(os.path.join(out, "greeting.bmp"), greeting, True, failures)
cardcomposite.compare_shot(os.path.join(out, "greeting_without_photo.bmp"), greeting, False, failures)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
