#!/usr/bin/env python3
"""Reads the pictures that rastercodec_test wrote through the JPEG, TIFF, PCX and
Targa plug-ins with Pillow and compares them with what the test saved: the same
size and colours (within the tolerance of JPEG), and a 1-bit TIFF saved with
subformat 4 read back as a 1-bit picture.

Every read's delivery (read_<name>.bin) and every file written (out_<name>.*)
must also be byte for byte what outputs.txt beside this script records, so
that a faster road through a plug-in cannot change a pixel or a byte of what
users get (but for the byte a TIFF writer skips before its directory, which it
never writes). `check_rastercodec.py --record` writes that list anew."""
import hashlib
import os
import sys

from PIL import Image

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []
checked = {}

for name in sorted(os.listdir(out)):
    if not (name.startswith("out_") and name.endswith(".expect")):
        continue
    base = name[:-7]
    with open(os.path.join(out, name)) as f:
        expect = dict(line.rstrip("\n").split(" ", 1) for line in f if " " in line)
    written = [n for n in os.listdir(out) if n.startswith(base + ".") and not n.endswith(".expect")]
    if len(written) != 1:
        failures.append(f"{base}: written file missing")
        continue
    path = os.path.join(out, written[0])
    ext = written[0].rsplit(".", 1)[1]
    try:
        im = Image.open(path)
        im.load()
    except Exception as error:  # anything Pillow cannot decode is a failure
        failures.append(f"{written[0]}: Pillow cannot read it: {error}")
        continue
    checked[ext] = checked.get(ext, 0) + 1
    size = (int(expect["width"]), int(expect["height"]))
    if im.size != size:
        failures.append(f"{written[0]}: size {im.size} != {size}")
        continue
    got = im.convert("RGB").tobytes()
    want = bytes.fromhex(expect["rgb"])
    worst = max(abs(a - b) for a, b in zip(got, want))
    if worst > int(expect["tolerance"]):
        failures.append(f"{written[0]}: colours differ by up to {worst}")
    if expect["subformat"] == "4":
        compression = im.info.get("compression")
        print(f"check_rastercodec: {written[0]} mode {im.mode}, compression {compression}")
        if im.mode != "1":
            failures.append(f"{written[0]}: a 1-bit TIFF came back as mode {im.mode}")



def tiff_gap_cleared(data):
    """A TIFF file with the byte libtiff skips to start its directory on a word
    boundary (never written, so whatever the writer's memory held) set to 0."""
    order = "little" if data[:2] == b"II" else "big"
    directory = int.from_bytes(data[4:8], order)
    if directory + 2 > len(data):
        return data
    entries = int.from_bytes(data[directory:directory + 2], order)
    fields = {}
    for i in range(entries):
        at = directory + 2 + 12 * i
        tag, kind, count = (int.from_bytes(data[at:at + 2], order), int.from_bytes(data[at + 2:at + 4], order),
                            int.from_bytes(data[at + 4:at + 8], order))
        size = 2 if kind == 3 else 4
        where = at + 8 if count * size <= 4 else int.from_bytes(data[at + 8:at + 12], order)
        fields[tag] = [int.from_bytes(data[where + size * k:where + size * (k + 1)], order) for k in range(count)]
    if 273 not in fields or 279 not in fields:
        return data
    end = max(o + n for o, n in zip(fields[273], fields[279]))
    if end < directory:
        data = data[:end] + bytes(directory - end) + data[directory:]
    return data


recorded_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "outputs.txt")
made = {}
for name in sorted(os.listdir(out)):
    if name.startswith("read_") or (name.startswith("out_") and not name.endswith(".expect")):
        with open(os.path.join(out, name), "rb") as f:
            data = f.read()
        if name.endswith(".tif"):
            data = tiff_gap_cleared(data)
        made[name] = hashlib.sha256(data).hexdigest()
if "--record" in sys.argv:
    with open(recorded_path, "w") as f:
        f.writelines(f"{digest} {name}\n" for name, digest in sorted(made.items()))
    print(f"check_rastercodec: recorded {len(made)} outputs in {recorded_path}")
recorded = {}
with open(recorded_path) as f:
    for line in f:
        digest, name = line.split()
        recorded[name] = digest
for name in sorted(set(made) | set(recorded)):
    if name not in made:
        failures.append(f"{name}: recorded but not made")
    elif name not in recorded:
        failures.append(f"{name}: made but not recorded in outputs.txt")
    elif made[name] != recorded[name]:
        failures.append(f"{name}: differs from the recorded output")

for ext in ("jpg", "tif", "pcx", "tga"):
    if checked.get(ext, 0) < 2:
        failures.append(f"only {checked.get(ext, 0)} .{ext} files written back")
for f in failures:
    print("check_rastercodec:", f)
sys.exit(1 if failures else 0)
