#!/usr/bin/env python3
"""Checks the GIFs that gifcodec_test wrote through the plug-in with two decoders
of their own: Pillow must give back the indexes and palette of each picture, and
giflib's giftext must describe the file and gif2rgb decode it to the palette
colours of those indexes."""
import os
import re
import subprocess
import sys
import tempfile

import checkkit
from PIL import Image

out = checkkit.out_dir()
failures = []
checked = 0


def palette_colour(i):
    # The test's palettes: red i, green 255 - i, blue 7i.
    return (i, 255 - i, (i * 7) & 255)


def descriptor_at(data):
    """Offset of the image separator: after the global table and the extensions."""
    flags = data[10]
    at = 13 + 3 * (2 << (flags & 7)) if flags & 0x80 else 13
    while data[at] == 0x21:
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    return at


def clear_codes(data):
    """(number of codes read, next free code) at every clear code of the image data
    after the first, decoding the code stream as a GIF reader does."""
    at = descriptor_at(data) + 10
    code_size = data[at]
    at += 1
    stream = bytearray()
    while data[at]:
        stream += data[at + 1:at + 1 + data[at]]
        at += data[at] + 1
    clear, end = 1 << code_size, (1 << code_size) + 1
    bits, nxt, prev, count, pos, found = code_size + 1, clear + 2, None, 0, 0, []
    while pos + bits <= len(stream) * 8:
        value = int.from_bytes(stream[pos // 8:pos // 8 + 3].ljust(3, b"\0"), "little")
        code = value >> (pos % 8) & ((1 << bits) - 1)
        pos += bits
        count += 1
        if code == end:
            break
        if code == clear:
            if count > 1:
                found.append((count, nxt))
            bits, nxt, prev = code_size + 1, clear + 2, None
            continue
        if prev is not None and nxt < 4096:
            nxt += 1
            if nxt == 1 << bits and bits < 12:
                bits += 1
        prev = code
    return found


for name in sorted(os.listdir(out)):
    if not (name.startswith("out_") and name.endswith(".expect")):
        continue
    base = name[:-7]
    path = os.path.join(out, base + ".gif")
    with open(os.path.join(out, name)) as f:
        expect = dict(line.rstrip("\n").split(" ", 1) for line in f if " " in line)
    width, height = int(expect["width"]), int(expect["height"])
    colours = int(expect["colours"])
    indexes = list(bytes.fromhex(expect["indexes"]))
    checked += 1

    data = open(path, "rb").read()
    if data[:6] != b"GIF89a" or data[-2:] != b"\x00\x3b":
        failures.append(f"{base}: not a terminated GIF89a file")
    im = Image.open(path)
    if im.size != (width, height):
        failures.append(f"{base}: Pillow size {im.size}")
        continue
    if list(im.getdata()) != indexes:
        failures.append(f"{base}: Pillow indexes differ")
    pal = im.getpalette()[:3 * colours]
    if pal != [v for i in range(colours) for v in palette_colour(i)]:
        failures.append(f"{base}: Pillow palette differs")

    text = subprocess.run(["giftext", path], capture_output=True, text=True)
    if text.returncode != 0 or "terminated normally" not in text.stdout:
        failures.append(f"{base}: giftext: {text.stdout[-200:]} {text.stderr[-200:]}")
    if f"Width = {width}, Height = {height}" not in text.stdout:
        failures.append(f"{base}: giftext sizes: {text.stdout[:300]}")
    interlaced = data[descriptor_at(data) + 9] & 0x40
    if ("Image is Interlaced" in text.stdout) != bool(interlaced):
        failures.append(f"{base}: giftext and the descriptor disagree on interlacing")
    match = re.search(r"Transparent Index: (\d+)", text.stdout)
    if match and im.info.get("transparency") != int(match.group(1)):
        failures.append(f"{base}: transparency {im.info.get('transparency')} vs giftext {match.group(1)}")

    with tempfile.TemporaryDirectory() as tmp:
        rgb = os.path.join(tmp, "out.rgb")
        run = subprocess.run(["gif2rgb", "-1", "-o", rgb, path], capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"{base}: gif2rgb failed: {run.stderr[-200:]}")
        else:
            got = open(rgb, "rb").read()
            want = b"".join(bytes(palette_colour(i)) for i in indexes)
            if got != want:
                failures.append(f"{base}: gif2rgb colours differ")
# The string table never runs out of slots before the codes run out, even for
# pixels crafted against a crowded table.
exhaust = os.path.join(out, "out_probe_exhaust.gif")
if os.path.exists(exhaust):
    restarts = clear_codes(open(exhaust, "rb").read())
    if any(nxt != 4096 for _, nxt in restarts):
        failures.append(f"out_probe_exhaust: a restart before the table was full: {restarts}")
else:
    failures.append("out_probe_exhaust.gif not written")
noise = clear_codes(open(os.path.join(out, "out_noise_large.gif"), "rb").read())
if not noise or any(nxt != 4096 for _, nxt in noise):
    failures.append(f"out_noise_large: restarts should come with a full table: {noise[:5]}")
if checked < 8:
    failures.append(f"only {checked} written GIFs found")
checkkit.report("check_gifcodec", failures, sys.stdout)
