#!/usr/bin/env python3
"""Reads back the settings files that Glenvo.exe wrote in the app test."""
import configparser
import os
import sys

out = os.environ["SUITE_TESTOUT_UNIX"]
install_win = os.environ["SUITE_INSTALL"]
install = os.environ["SUITE_INSTALL_UNIX"]
failures = []


def read(name):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    with open(os.path.join(out, name, "Glenvo.INI"), encoding="cp1252") as f:
        parser.read_string(f.read())
    return parser


def expect(parser, section, key, wanted):
    got = parser.get(section, key, fallback=None)
    if got != wanted:
        failures.append("[%s] %s = %r, expected %r" % (section, key, got, wanted))


settings = read("settings")
for key, value in (("Font", "Times New Roman"), ("Size", "20"), ("Bold", "1"), ("Italic", "1"),
                   ("Underline", "0"), ("Alignment", "2"), ("Toolbar", "0"), ("ToolTip", "1")):
    expect(settings, "Status", key, value)
expect(settings, "TextTool", "TextColorID", "9")
expect(settings, "CardInfo", "CommandLine", "")
# An empty Template becomes the first template of the template folder (the
# order the folder lists them in is the file system's).
templates = sorted(name for name in os.listdir(os.path.join(os.environ["SUITE_INSTALL_UNIX"], "Cards"))
                   if name.upper().endswith(".CTP"))
chosen = settings.get("CardInfo", "Template", fallback="")
if chosen not in [install_win + "\\Cards\\" + name for name in templates]:
    failures.append("[CardInfo] Template = %r, not one of the kit's templates %r" % (chosen, templates))

handover = read("handover")
card = os.environ["SUITE_TESTOUT"] + "\\my cards\\hello card.GLV"
stored = handover.get("CardInfo", "CommandLine", fallback=None)
if stored not in ('"%s"' % card, card):
    failures.append("handed-over command line %r" % stored)
# Defaults of a settings file without [Status]: Arial is not assumed, the size is 12.
expect(handover, "Status", "Size", "12")
expect(handover, "Status", "Bold", "0")
expect(handover, "TextTool", "TextColorID", "0")

kit = read("kit")
# The kit names its start template relative to the program: found, it stays so.
expect(kit, "CardInfo", "Template", "Cards\\GREETING.CTP")
expect(kit, "CardInfo", "CardPath", "Cards\\")
for key, value in (("Font", "Arial"), ("Size", "28"), ("Bold", "1"), ("Alignment", "1")):
    expect(kit, "Status", key, value)
expect(kit, "TextTool", "TextColorID", "4")

# The installed program's start card, and the card saved after the desk choices.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cardcomposite  # noqa: E402
import cardfile  # noqa: E402

with open(os.path.join(install, "Cards", "GREETING.CTP"), "rb") as f:
    greeting = cardfile.parse(f.read())
cardcomposite.compare_shot(os.path.join(out, "installed_start.bmp"), greeting, True, failures)
try:
    with open(os.path.join(out, "installed", "chosen.GLV"), "rb") as f:
        card = cardfile.parse(f.read())
except (OSError, cardfile.CardFormatError) as error:
    failures.append("chosen card: %s" % error)
else:
    folder = os.environ["SUITE_TESTOUT"] + "\\installed\\"
    if card.wallpaper_path != folder + "Wallpapers\\CANVAS.WPR":
        failures.append("chosen wallpaper %r" % card.wallpaper_path)
    with open(os.path.join(install, "Wallpapers", "CANVAS.WPR"), "rb") as f:
        tile_file = f.read()
    offset = int.from_bytes(tile_file[10:14], "little")
    if (card.tile.desc.width, card.tile.desc.height) != (40, 24) or card.tile.pixels != tile_file[offset:]:
        failures.append("the saved wallpaper tile is not CANVAS.WPR's (%r)" % (card.tile.desc,))
    if card.stamp_path != folder + "Stamps\\TOWER.STP":
        failures.append("chosen stamp %r" % card.stamp_path)
    if (card.stamp.desc.width, card.stamp.desc.height) != (88, 97):
        failures.append("chosen stamp is %r" % (card.stamp.desc,))
    if card.stamp_mask.desc.width != 88:
        failures.append("a tall stamp takes the tall mask, not %r" % (card.stamp_mask.desc,))
    # The new stamp keeps the old one's centre (428, 68).
    if tuple(card.stamp_rect) != (384, 20, 472, 117):
        failures.append("chosen stamp at %r" % (card.stamp_rect,))
    if tuple(card.frame_rect) != tuple(greeting.frame_rect) or card.photo.pixels != greeting.photo.pixels:
        failures.append("the frame and photo changed with the wallpaper and stamp")

# The kit's template that names its pictures, saved after it was chosen.
birthday_path = os.path.join(out, "birthday", "birthday.GLV")
if os.path.exists(birthday_path):
    from PIL import Image
    with open(birthday_path, "rb") as f:
        card = cardfile.parse(f.read())
    folder = os.environ["SUITE_TESTOUT"] + "\\birthday\\"
    for key, name in (("wallpaper", "Wallpapers\\CANVAS.WPR"), ("stamp", "Stamps\\TOWER.STP"),
                      ("frame", "Frames\\OVAL.FRM")):
        if getattr(card, key + "_path") != folder + name:
            failures.append("birthday %s path %r" % (key, getattr(card, key + "_path")))
    oval = Image.open(os.path.join(install, "Frames", "OVAL.FRM")).convert("RGBA")
    width, height = oval.size
    if (card.frame.desc.width, card.frame.desc.height, card.frame_mask.desc.width) != (width, height, width):
        failures.append("birthday frame %r, mask %r" % (card.frame.desc, card.frame_mask.desc))
    elif tuple(card.frame_rect) != (230, 60, 469, 299):
        failures.append("birthday frame at %r" % (card.frame_rect,))
    else:
        wrong = cardcomposite.frame_differences(card, os.path.join(install, "Frames", "OVAL.FRM"))
        if wrong:
            failures.append("birthday frame: %d pixels differ from OVAL.FRM" % wrong)
        if card.frame_mask.pixels[card.frame_mask.desc.bytes_per_line * 120 + 120] != 255:
            failures.append("the oval's window is not transparent")
    # The photo stays the start card's, fitted into the new frame less 30 pixels a side.
    if card.photo.pixels != greeting.photo.pixels:
        failures.append("birthday: the photo did not stay")
    left, top, right, bottom = card.photo_rect
    if not (260 <= left and 90 <= top and right <= 439 and bottom <= 269 and right - left == 179):
        failures.append("birthday photo at %r" % (card.photo_rect,))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
