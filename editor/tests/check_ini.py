#!/usr/bin/env python3
"""Reads every configuration file the test saved with configparser and compares
it with the test's expectations ("SECTION|key|raw value" lines; an empty key
only asks for the section)."""
import configparser
import glob
import os
import sys

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []
expects = sorted(glob.glob(os.path.join(out, "*.expect")))
if not expects:
    failures.append("no saved configuration files to check")
for expect in expects:
    saved = expect[:-len(".expect")] + ".ini"
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    try:
        with open(saved, encoding="latin-1", newline="") as f:
            parser.read_file(f)
    except (OSError, configparser.Error) as error:
        failures.append(f"{saved}: {error}")
        continue
    wanted = {}
    for line in open(expect, encoding="latin-1").read().splitlines():
        section, key, value = line.split("|", 2)
        wanted.setdefault(section, {})
        if key:
            wanted[section][key] = value
    if sorted(parser.sections()) != sorted(wanted):
        failures.append(f"{saved}: sections {parser.sections()} != {sorted(wanted)}")
        continue
    for section, keys in wanted.items():
        got = dict(parser.items(section))
        if got != keys:
            failures.append(f"{saved} [{section}]: {got} != {keys}")

for failure in failures:
    print("check_ini:", failure)
sys.exit(1 if failures else 0)
