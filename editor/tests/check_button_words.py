#!/usr/bin/env python3
"""Reads the word off every button picture the editor's kit installs, normal
and pressed, with tesseract: the dialogs draw these buttons from their
pictures alone, so a picture without its word is a button a user cannot read.

    check_button_words.py <installed suite folder>

Each picture is read as a user sees it, at its own size: enlarged for the
reader, made black on white, with a margin."""
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image, ImageOps

# Picture (normal; the pressed one adds "D") and the word it must show.
WORDS = {
    "OK": "OK", "CANCEL": "Cancel", "HELP": "Help", "SETUP": "Setup", "YRMONTH": "Year/Month",
    "CALATTR": "Attributes", "NETWORK": "Network", "PRINT": "Print", "PREVIEW": "Preview", "IMPORT": "Import",
    "SHADING": "Shading", "SAVE": "Save", "SAVEAS": "Save As", "FONT": "Font", "DELETE": "Delete",
    # the calendar gallery's category buttons
    "CPlan": "Planner", "CMonth": "Monthly", "CYear": "Yearly",
}


def letters(text):
    return re.sub(r"[^a-z]", "", text.lower())


def read_words(path, scratch):
    picture = Image.open(path).convert("L")
    # Without the bevel, enlarged four times, dark ink on white.
    inner = picture.crop((3, 3, picture.width - 3, picture.height - 3))
    inner = inner.resize((inner.width * 4, inner.height * 4), Image.LANCZOS)
    inner = inner.point(lambda v: 255 if v > 150 else 0)
    ImageOps.expand(inner, 40, fill=255).save(scratch)
    # One thread: tesseract's worker threads only spin on a busy machine.
    run = subprocess.run(["tesseract", scratch, "-", "--psm", "11"], capture_output=True, text=True,
                         env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    if run.returncode != 0:
        raise RuntimeError(run.stderr.strip())
    return run.stdout


def main(folder):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        scratch = os.path.join(work, "picture.png")
        for name, word in WORDS.items():
            for file in (name, name + "D"):
                path = next((os.path.join(folder, file + ext) for ext in (".BMP", ".bmp")
                             if os.path.exists(os.path.join(folder, file + ext))), None)
                if path is None:
                    failures.append(f"{file}: no such picture in {folder}")
                    continue
                try:
                    seen = read_words(path, scratch)
                except (OSError, RuntimeError) as error:
                    failures.append(f"{file}: {error}")
                    continue
                if letters(word) not in letters(seen):
                    failures.append(f"{file}: {word!r} not read, only {seen.strip()!r}")
    for failure in failures:
        print("check_button_words:", failure)
    print(f"check_button_words: {len(WORDS) * 2 - len(failures)} of {len(WORDS) * 2} pictures show their word")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
