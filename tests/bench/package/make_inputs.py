#!/usr/bin/env python3
"""Makes the package benchmark's inputs, the same every time (fixed seed):

  make_inputs.py tree <folder> <megabytes> <files>
      a tree of <files> files in nested folders, about <megabytes> MB in all:
      many small files and a few large ones (log-normal sizes), a third of the
      bytes incompressible (like photos), a third of low entropy (like
      uncompressed pictures), a third text.
  make_inputs.py photos <folder> <megabytes> <files>
      a tree as users send it: JPEG photos (more than half of the bytes),
      BMP pictures, text and random binaries, and many small files (2,000 in
      2,455): notes, pages, settings.
  make_inputs.py flat <archive> <members>
      a zip archive of <members> small files in one folder, named and sized as
      bench_package.cpp's floor writes them.
"""
import io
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


def photo(rng, width, height, grain):
    """A photo-like picture: soft colour fields under fine grain."""
    from PIL import Image

    cells = (width // 40 + 2, height // 40 + 2)
    fields = Image.frombytes("RGB", cells, rng.randbytes(cells[0] * cells[1] * 3))
    fields = fields.resize((width, height), Image.BICUBIC)
    noise = Image.frombytes("L", (width, height), rng.randbytes(width * height)).convert("RGB")
    return Image.blend(fields, noise, grain)


def make_photos(folder, megabytes, files):
    """JPEG photos of about 460 KB, BMPs of 0.9 MB (photos and flat drawings),
    text and random binaries of log-normal sizes, and small files of 100 bytes
    to 8 KB, in that share of the bytes: 55 %, 15 %, 10 %, 10 %, the rest."""
    from PIL import Image, ImageDraw

    rng = random.Random(45)
    total = megabytes * 1024 * 1024
    small = files * 2000 // 2455
    jpegs = max(1, int(total * 0.55) // 470000)
    bmps = max(1, int(total * 0.15) // 921654)
    rest = max(2, files - small - jpegs - bmps)
    texts, binaries = rest // 2, rest - rest // 2
    folders = ["photos", "photos/2001", "photos/2002/summer", "pictures", "docs", "docs/notes", "data", "web",
               "web/pages", "web/pages/old"]
    for sub in folders:
        os.makedirs(os.path.join(folder, sub), exist_ok=True)

    def put(sub, name, data):
        with open(os.path.join(folder, sub, name), "wb") as f:
            f.write(data)

    for i in range(jpegs):
        out = io.BytesIO()
        photo(rng, 1600, 1200, 0.08).save(out, "JPEG", quality=85)
        put(folders[i % 3], f"img{i:04d}.jpg", out.getvalue())
    for i in range(bmps):
        if i % 2:
            picture = photo(rng, 640, 480, 0.03)
        else:
            picture = Image.new("RGB", (640, 480), tuple(rng.randbytes(3)))
            draw = ImageDraw.Draw(picture)
            for _ in range(40):
                x, y = rng.randrange(640), rng.randrange(480)
                draw.rectangle((x, y, x + rng.randrange(200), y + rng.randrange(150)), fill=tuple(rng.randbytes(3)))
        out = io.BytesIO()
        picture.save(out, "BMP")
        put("pictures", f"pic{i:03d}.bmp", out.getvalue())

    words = ("card calendar sticker poster photo frame stamp text caption page layout picture gallery "
             "backdrop template print mail send scan voice label colour border shadow font size").split()
    text = " ".join(rng.choice(words) for _ in range(200000)).encode()

    def lognormal_sizes(count, share):
        weights = [rng.lognormvariate(0, 1.2) for _ in range(count)]
        scale = total * share / sum(weights)
        return [max(1, int(w * scale)) for w in weights]

    for i, size in enumerate(lognormal_sizes(texts, 0.10)):
        start = rng.randrange(0, len(text) - 1)
        data = (text[start:] + text) * (size // len(text) + 1)
        put(folders[4 + i % 2], f"doc{i:04d}.txt", data[:size])
    for i, size in enumerate(lognormal_sizes(binaries, 0.10)):
        put("data", f"blob{i:04d}.bin", rng.randbytes(size))
    extensions = (".htm", ".ini", ".txt", ".css")
    for i in range(small):
        size = rng.randrange(100, 8192)
        start = rng.randrange(0, len(text) - size)
        put(folders[(i * 7) % len(folders)], f"s{i:05d}{extensions[i % 4]}", text[start:start + size])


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
    elif sys.argv[1] == "photos":
        make_photos(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "flat":
        make_flat(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit("usage: make_inputs.py tree|photos|flat ...")
