"""Reads every settings file a scan adapter test left beside an expectation
(<file>.expect, lines "section|key|value") with configparser, as another program
would, and checks that it holds exactly those sections and keys."""
import configparser
import glob
import os
import sys

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []
checked = 0
for expect in sorted(glob.glob(os.path.join(out, "**", "*.expect"), recursive=True)):
    path = expect[: -len(".expect")]
    wanted = {}
    with open(expect, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line:
                section, key, value = line.split("|", 2)
                wanted.setdefault(section, {})[key] = value
    parser = configparser.ConfigParser(interpolation=None, comment_prefixes=(";",))
    parser.optionxform = str  # keys as written
    try:
        with open(path, encoding="latin-1") as f:
            parser.read_file(f)
    except (OSError, configparser.Error) as error:
        failures.append(f"{path}: {error}")
        continue
    found = {s: dict(parser[s]) for s in parser.sections()}
    if found != wanted:
        failures.append(f"{path}: found {found}, wanted {wanted}")
    checked += 1

if not checked and not failures:
    failures.append("no settings file to check in " + out)
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
