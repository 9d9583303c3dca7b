"""Checks the playlist files the playlist test wrote, as plain INI text."""
import configparser
import os
import sys

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []


def read(name):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str  # keep the key spelling the writers used
    with open(os.path.join(out, name), encoding="latin-1") as f:
        parser.read_string(f.read())
    return parser


def expect(condition, message):
    if not condition:
        failures.append(message)


ini = read("checked_rewrite.ini")
expect(dict(ini["PlayFile"]) == {"Speed": "9", "Count": "2"}, f"PlayFile: {dict(ini['PlayFile'])}")
expect("Step" not in ini["PlayFile"], "Step was written")
expect(dict(ini["File1"]) == {"Filename": "p5.bmp", "Effect": "14"}, f"File1: {dict(ini['File1'])}")
expect(dict(ini["File2"]) == {"Filename": "Mixed Case.bmp", "Effect": "8"}, f"File2: {dict(ini['File2'])}")
for n, effect in ((3, "3"), (4, "4"), (5, "5")):
    section = f"File{n}"
    expect(section in ini and ini[section].get("Effect") == effect, f"{section} of the longer list is gone")

ini = read("checked_append.ini")
expect(ini["PlayFile"].get("Count") == "2", f"append count: {dict(ini['PlayFile'])}")
expect(dict(ini["File1"]) == {"Filename": "moved.bmp", "Effect": "1"}, f"append File1: {dict(ini['File1'])}")
expect(dict(ini["File2"]) == {"Filename": "moved2.bmp", "Effect": "0"}, f"append File2: {dict(ini['File2'])}")

leftovers = [n for n in os.listdir(out) if n.lower().startswith("tlz") and n.lower().endswith(".tmp")]
expect(not leftovers, f"temporary files left: {leftovers}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("playlist files ok")
