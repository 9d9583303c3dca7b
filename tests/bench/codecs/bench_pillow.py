#!/usr/bin/env python3
"""The Pillow side of the PCX and Targa rows: the same files decoded and
encoded by Pillow, timed inside the process from opening the file to having
every pixel (or to the file written and closed). Prints
"sample <row> peer <ms>".

  bench_pillow.py <folder of the inputs> <work folder>"""
import os
import sys
import time

from PIL import Image

inputs, work = sys.argv[1], sys.argv[2]


def decode(path):
    start = time.perf_counter()
    im = Image.open(path)
    im.load()  # reads every pixel and closes the file
    return (time.perf_counter() - start) * 1000, im


def encode(picture, path, **options):
    start = time.perf_counter()
    picture.save(path, **options)
    return (time.perf_counter() - start) * 1000


for name, row in (("photo.pcx", "pcx"), ("photo.tga", "tga")):
    path = os.path.join(inputs, name)
    decode(path)  # the file's pages in memory, as on the plug-in's side
    ms, picture = decode(path)
    print(f"sample {row}-decode peer {ms:.3f}")
    target = os.path.join(work, "pillow_" + name)
    encode(picture, target)  # the first brings the file's blocks in, as on the plug-in's side
    print(f"sample {row}-encode peer {encode(picture, target):.3f}")
