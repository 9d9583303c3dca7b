#!/usr/bin/env python3
"""Makes a small tree and three archives of it with the Linux zip tool:
deflated.zip (default), stored.zip (-0) and nodirs.zip (-D: no folder members)."""
import os
import random
import shutil
import subprocess
import sys

out = sys.argv[1]
tree = os.path.join(out, "tree")
shutil.rmtree(out, ignore_errors=True)
os.makedirs(tree)

rng = random.Random(12)
files = {
    "readme.txt": b"A card made on a scanner.\r\n" * 40,
    "noise.bin": bytes(rng.getrandbits(8) for _ in range(100_000)),
    "empty.dat": b"",
    "name with blanks.txt": b"blanks in the name\n",
    "pictures/card0001.htm": b"<html><body><img src=\"photo.jpg\"></body></html>\n",
    "pictures/deeper/still/leaf.txt": b"leaf\n" * 10_000,
}
for name, data in files.items():
    path = os.path.join(tree, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
os.makedirs(os.path.join(tree, "empty folder"))

for archive, options in (("deflated.zip", []), ("stored.zip", ["-0"]), ("nodirs.zip", ["-D"])):
    subprocess.run(["zip", "-q", "-r", *options, os.path.join(out, archive), "."], cwd=tree, check=True)
open(os.path.join(out, "made"), "w").close()
