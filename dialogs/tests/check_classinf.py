#!/usr/bin/env python3
"""Reads the class list file the table dialog test wrote back with
configparser, as any profile reader would: the classes keep their order and
names, and each value is the class's items joined by commas."""
import configparser
import os
import sys

path = os.path.join(os.environ["SUITE_TESTOUT_UNIX"], "classinf.ini")
parser = configparser.ConfigParser(interpolation=None)
parser.optionxform = str  # class names keep their case
with open(path, encoding="cp1252") as f:
    parser.read_file(f)
want = {"Subjects": ["Math", " ", "Art"], "Teachers": ["a", "", "b"]}
got = {name: value.split(",") for name, value in parser["ClassInfo"].items()}
if list(got) != list(want) or got != want:
    print(f"classinf.ini: {got}, wanted {want}")
    sys.exit(1)
print("classinf.ini: classes and items as written")
