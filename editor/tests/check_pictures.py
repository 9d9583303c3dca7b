#!/usr/bin/env python3
"""Checks what editor_pictures_test left, with Pillow, ImageMagick, olefile and
configparser, independently of Wine and of the program:
- view_turned.bmp, the picture cardmain showed turned by a quarter, against
  ImageMagick's rotation of quarters.bmp by 90 degrees counterclockwise (the
  turn the other way must not match, so the comparison tells them apart);
- each NAME.expect lists the pictures the saved card NAME.crd must hold, in
  page order: class, picture name ("-" for none), category, load option; the
  card is decoded with the document decoder of document/tests;
- imports.CFG, the configuration file the program wrote back, lists the file
  imported through the clip-art gallery in its [Import] section with its title;
- import_preview.bmp, the preview the gallery list made of that file: an 8-bit
  BMP of at most 80 x 80 with the picture's proportions and colour."""
import configparser
import os
import subprocess
import sys

import olefile
from PIL import Image, ImageChops, ImageStat

sys.path.insert(0, os.path.join(os.environ["SUITE_SOURCE_UNIX"], "document", "tests"))
from check_docfile import decode_contents  # noqa: E402

OUT = os.environ["SUITE_TESTOUT_UNIX"]


def windows_path(path):
    return path.replace("/", "\\").lower()


def check_rotation():
    shown = Image.open(os.path.join(OUT, "view_turned.bmp")).convert("RGB")
    source = os.path.join(OUT, "quarters.bmp")

    def rotated(degrees, name):
        # ImageMagick turns clockwise for positive angles.
        out = os.path.join(OUT, name)
        subprocess.run(["convert", source, "-rotate", str(degrees), out], check=True)
        return Image.open(out).convert("RGB").resize(shown.size, Image.BILINEAR)

    def mean_difference(a, b):
        return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3

    good = mean_difference(shown, rotated(-90, "magick_ccw.png"))
    wrong = mean_difference(shown, rotated(90, "magick_cw.png"))
    if good > 12:
        return [f"the turned view differs from ImageMagick's quarter turn by {good:.1f} on average"]
    if wrong < 60:
        return [f"the turn the other way is as close ({wrong:.1f}): the comparison proves nothing"]
    print(f"view matches ImageMagick's rotation: mean difference {good:.1f} (the other way {wrong:.1f})")
    return []


def check_card(name):
    with open(os.path.join(OUT, name + ".expect")) as f:
        want = [line.split(" ") for line in f.read().splitlines() if line]
    with olefile.OleFileIO(os.path.join(OUT, name + ".crd")) as ole:
        doc = decode_contents(ole.openstream("Contents").read(), {})
    got = [obj for obj in doc["pages"][0]["objects"] if obj["class"] in ("CDrawImage", "CStickImg")]
    if len(got) != len(want):
        return [f"{name}: {len(got)} pictures, expected {len(want)}"]
    problems = []
    for n, (obj, (cls, picture, category, load)) in enumerate(zip(got, want)):
        picture = "" if picture == "-" else picture
        category = "" if category == "-" else category
        if (obj["class"], windows_path(obj["name"]), obj["category"], obj["load_option"]) != (
                cls, windows_path(picture), category, int(load)):
            problems.append(f"{name}: picture {n} is {obj['class']} {obj['name']!r} {obj['category']!r} "
                            f"{obj['load_option']}, expected {cls} {picture!r} {category!r} {load}")
    return problems


def check_import():
    problems = []
    with open(os.path.join(OUT, "import_preview.expect")) as f:
        source, title, width, height = f.read().split()
    # Keys are paths with a drive colon: only "=" separates a key from its value.
    config = configparser.ConfigParser(strict=False, interpolation=None, delimiters=("=",))
    config.read(os.path.join(OUT, "imports.CFG"), encoding="cp1252")
    section = next((s for s in config.sections() if s.lower() == "import"), None)
    entries = {k.lower(): v for k, v in config[section].items()} if section else {}
    if entries.get(source.lower()) != title:
        problems.append(f"[Import] holds {entries}, expected {source} = {title}")
    with Image.open(os.path.join(OUT, "import_preview.bmp")) as image:
        width, height = int(width), int(height)
        want = (80, 80 * height // width) if width > height else (80 * width // height, 80)
        if image.format != "BMP" or image.mode != "P":
            problems.append(f"preview: {image.format} {image.mode}, not an 8-bit BMP with a colour table")
        if abs(image.size[0] - want[0]) > 1 or abs(image.size[1] - want[1]) > 1:
            problems.append(f"preview: {image.size}, expected about {want}")
        centre = image.convert("RGB").getpixel((image.size[0] // 2, image.size[1] // 2))
        if any(abs(a - b) > 24 for a, b in zip(centre, (0, 128, 255))):
            problems.append(f"preview: {centre} in the middle, expected the picture's (0, 128, 255)")
    return problems


def main():
    problems = []
    if os.path.exists(os.path.join(OUT, "view_turned.bmp")):
        problems += check_rotation()
    for name in ("galleries", "imports", "inserted"):
        if os.path.exists(os.path.join(OUT, name + ".expect")):
            problems += check_card(name)
    if os.path.exists(os.path.join(OUT, "import_preview.expect")):
        problems += check_import()
    if problems:
        sys.exit("\n".join(problems))
    print("turned view, saved cards, [Import] and the import preview as expected")


if __name__ == "__main__":
    main()
