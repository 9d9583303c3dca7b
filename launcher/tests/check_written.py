#!/usr/bin/env python3
"""Reads what the launcher wrote, as another program would: the list file byte for
byte, and the screen saver's playlist through an ordinary INI parser."""
import configparser
import os
import sys

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []

with open(os.path.join(out, "written.lst"), "rb") as f:
    data = f.read()
lines = data.split(b"\r\n")
if lines[0] != b"[TalvoShuttle]" or len(lines) != 3 or not lines[1].startswith(b"!") or lines[2] != b"":
    failures.append("list file: %r" % data)
if not lines[1].upper().endswith(b"SCAN0003.BMP"):
    failures.append("list file names %r" % lines[1])

with open(os.path.join(out, "expected.txt")) as f:
    expected = f.read().split("\n")
count = int(expected[0])
playlist = configparser.ConfigParser(strict=False, interpolation=None)
playlist.read(os.path.join(out, "tlz.ini"), encoding="latin-1")
if playlist.getint("PlayFile", "Count") != count:
    failures.append("playlist count %s, expected %d" % (playlist.get("PlayFile", "Count"), count))
entries = [line.split() for line in expected[1:] if line]
for offset, (name, effect) in enumerate(entries):
    section = "File%d" % (count - len(entries) + 1 + offset)
    got = (playlist.get(section, "Filename", fallback=None), playlist.get(section, "Effect", fallback=None))
    if got != (name, effect):
        failures.append("%s is %r, expected %r" % (section, got, (name, effect)))

for failure in failures:
    print("check_written:", failure)
sys.exit(1 if failures else 0)
