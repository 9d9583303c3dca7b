#!/usr/bin/env python3
"""Makes the package benchmark's inputs, the same every time (fixed seed):

  make_inputs.py tree <folder> <megabytes> <files>
      a tree of <files> files in nested folders, about <megabytes> MB in all:
      many small files and a few large ones (log-normal sizes), a third of the
      bytes incompressible (like photos), a third of low entropy (like
      uncompressed pictures), a third text.
  make_inputs.py flat <archive> <members>
      a zip archive of <members> small files in one folder, named and sized as
      bench_package.cpp's floor writes them.
"""
import os
import random
import sys
import zipfile


def make_tree(folder, megabytes, files):
    rng = random.Random(35)
    total = megabytes * 1024 * 1024
    weights = [rng.lognormvariate(0, 1.6) for _ in range(files)]
    scale = total / sum(weights)
    sizes = [max(1, int(w * scale)) for w in weights]

    # Folders: a few levels deep, about twenty files each.
    folders = [""]
    while len(folders) < max(1, files // 20):
        parent = rng.choice(folders)
        if parent.count("/") >= 4:
            continue
        folders.append(f"{parent}/dir{len(folders):03d}" if parent else f"dir{len(folders):03d}")
    for sub in folders:
        os.makedirs(os.path.join(folder, sub), exist_ok=True)

    words = ("card calendar sticker poster photo frame stamp text caption page layout "
             "picture gallery backdrop template print mail send scan voice label colour "
             "border shadow font size line fill pattern").split()
    text = " ".join(rng.choice(words) for _ in range(200000)).encode()
    low = bytes.maketrans(bytes(range(256)), bytes((b & 0x0F) * 3 for b in range(256)))

    kinds = ["photo", "picture", "text"]
    extensions = {"photo": ".jpg", "picture": ".bmp", "text": ".txt"}
    for i, size in enumerate(sizes):
        kind = kinds[i % 3]
        if kind == "photo":
            data = rng.randbytes(size)
        elif kind == "picture":
            data = rng.randbytes(size).translate(low)
        else:
            start = rng.randrange(0, len(text) - 1)
            data = (text[start:] + text)[:size]
            while len(data) < size:
                data += text[: size - len(data)]
        path = os.path.join(folder, rng.choice(folders), f"file{i:05d}{extensions[kind]}")
        with open(path, "wb") as f:
            f.write(data)


def flat_size(i):
    return 1024 + (i * 7919) % 3072


def make_flat(archive, members):
    pattern = bytes(ord("a") + i % 26 for i in range(4096))
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for i in range(members):
            z.writestr(f"m{i:05d}.dat", pattern[: flat_size(i)])


if __name__ == "__main__":
    if sys.argv[1] == "tree":
        make_tree(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "flat":
        make_flat(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit("usage: make_inputs.py tree|flat ...")
