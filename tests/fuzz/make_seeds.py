#!/usr/bin/env python3
"""Seed files for the fuzz targets.

    make_seeds.py image <format> <folder>   small pictures of the format (bmp, gif,
                                            jpg, tif, pcx, tga) in every colour
                                            kind Pillow writes, plus the files of
                                            plugins/tests/make_<format>_fixtures.py
                                            when that script exists
    make_seeds.py zip <folder>              the package tests' archives made by the
                                            Linux zip tool
    make_seeds.py card <folder>             the composer tests' card files

Every file is made here from a fixed recipe, so a run's seeds are the same on
every machine.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

PILLOW_FORMAT = {"bmp": "BMP", "gif": "GIF", "jpg": "JPEG", "tif": "TIFF", "pcx": "PCX", "tga": "TGA"}
EXTENSIONS = {"bmp": ["bmp"], "gif": ["gif"], "jpg": ["jpg", "jpeg"], "tif": ["tif", "tiff"],
              "pcx": ["pcx"], "tga": ["tga"]}


def pictures():
    from PIL import Image
    shapes = [(17, 13), (64, 48), (1, 1), (200, 3), (3, 90)]
    for width, height in shapes:
        image = Image.new("RGB", (width, height))
        image.putdata([((x * 37) & 255, (y * 53) & 255, ((x ^ y) * 11) & 255)
                       for y in range(height) for x in range(width)])
        yield f"{width}x{height}", image


def image_seeds(fmt, out):
    from PIL import Image
    pillow = PILLOW_FORMAT[fmt]
    modes = {"bmp": ["1", "L", "P", "RGB", "RGBA"], "gif": ["P", "L", "1"], "jpg": ["RGB", "L"],
             "tif": ["1", "L", "P", "RGB", "RGBA"], "pcx": ["1", "L", "P", "RGB"],
             "tga": ["L", "P", "RGB", "RGBA"]}[fmt]
    options = {"bmp": [{}], "gif": [{}, {"interlace": True}, {"transparency": 3, "comment": b"seed"}],
               "jpg": [{"quality": 90}, {"quality": 20, "progressive": True}],
               "tif": [{}, {"compression": "tiff_lzw"}, {"compression": "packbits"},
                       {"compression": "tiff_deflate"}],
               "pcx": [{}], "tga": [{}, {"compression": "tga_rle"}]}[fmt]
    count = 0
    for name, picture in pictures():
        for mode in modes:
            converted = picture.convert(mode) if mode != "P" else picture.quantize(colors=16 + count % 241)
            for index, option in enumerate(options):
                path = os.path.join(out, f"{name}-{mode}-{index}.{EXTENSIONS[fmt][0]}")
                try:
                    converted.save(path, pillow, **option)
                    count += 1
                except (OSError, ValueError, KeyError):
                    if os.path.exists(path):
                        os.remove(path)
    if fmt == "gif":
        frames = [picture.quantize(colors=8) for _, picture in list(pictures())[:1] for _ in range(3)]
        frames[0].save(os.path.join(out, "frames.gif"), "GIF", save_all=True, append_images=frames[1:], loop=0)
    # The plug-in tests' own fixtures, where there are any: hand-made kinds
    # Pillow does not write.
    maker = os.path.join(ROOT, "plugins", "tests", f"make_{fmt}_fixtures.py")
    if os.path.exists(maker):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([sys.executable, maker, folder], check=True, stdout=subprocess.DEVNULL)
            for extension in EXTENSIONS[fmt]:
                for path in glob.glob(os.path.join(folder, "**", f"*.{extension}"), recursive=True):
                    if os.path.getsize(path) <= 256 * 1024:
                        shutil.copy(path, os.path.join(out, "fixture-" + os.path.basename(path)))


def zip_seeds(out):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(ROOT, "package", "tests", "make_zip_fixtures.py"), folder],
                       check=True)
        for path in glob.glob(os.path.join(folder, "*.zip")):
            shutil.copy(path, out)


def card_seeds(out):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(ROOT, "composer", "tests", "cards.py"), folder], check=True)
        for path in glob.glob(os.path.join(folder, "**", "*.GLV"), recursive=True):
            if os.path.getsize(path) <= 512 * 1024:
                name = os.path.relpath(path, folder).replace(os.sep, "-")
                shutil.copy(path, os.path.join(out, name))


def main():
    kind = sys.argv[1]
    out = sys.argv[-1]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    if kind == "image":
        image_seeds(sys.argv[2], out)
    elif kind == "zip":
        zip_seeds(out)
    elif kind == "card":
        card_seeds(out)
    else:
        sys.exit(f"make_seeds.py: unknown kind {kind}")
    print(f"make_seeds.py: {len(os.listdir(out))} seeds in {out}")


if __name__ == "__main__":
    main()
