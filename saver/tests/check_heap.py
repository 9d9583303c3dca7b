#!/usr/bin/env python3
"""Reads what Wine's heap checks reported while the screen saver ran: the saver ran
with them (their trace lines are there) and none found a damaged heap."""
import os
import sys

out = os.environ["SUITE_TESTOUT_UNIX"]
failures = []
if not os.path.exists(os.path.join(out, "heap-check.ran")):
    failures.append("the saver was not run with the heap checks")
path = os.path.join(out, os.environ.get("SUITE_STDERR_FILE", "wine-stderr.txt"))
traced = 0
complaints = []
with open(path, "rb") as f:
    for raw in f:
        line = raw.decode("latin-1").rstrip("\r\n")
        if ":trace:heap:" in line:
            traced += 1
        elif ":heap:" in line or "Assertion failed" in line or "overwritten" in line:
            complaints.append(line)
if traced == 0:
    failures.append("no heap trace in %s: the checks were not on" % path)
failures += ["heap: " + line for line in complaints[:20]]

for failure in failures:
    print("check_heap:", failure)
sys.exit(1 if failures else 0)
