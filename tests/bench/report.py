#!/usr/bin/env python3
"""Prints the benchmark's table from the lines the row families wrote:
  row <key> <label>|<peer>[|<second peer>]   a row, in the order the rows are printed
  sample <key> ours|peer|peer2 <ms>          one timed run of one side
  note <text>                                a remark printed under the table (sizes, ...)
For each row: the median of ours, the median of the peer and their ratio; a row
with a second peer also gets that peer's median and the ratio to it, printed
under the row for the record."""
import statistics
import sys

rows, samples, notes = [], {}, []
with open(sys.argv[1]) as f:
    for line in f:
        kind, _, rest = line.rstrip("\n").partition(" ")
        if kind == "row":
            key, _, text = rest.partition(" ")
            label, _, peers = text.partition("|")
            peer, _, second = peers.partition("|")
            rows.append((key, label, peer, second))
        elif kind == "sample":
            key, side, ms = rest.split()
            samples.setdefault((key, side), []).append(float(ms))
        elif kind == "note":
            notes.append(rest)

print(f"{'row':<40} {'ours ms':>9}  {'peer':<28} {'peer ms':>9} {'ratio':>6}  runs")
for key, label, peer, second in rows:
    ours, theirs = samples.get((key, "ours"), []), samples.get((key, "peer"), [])
    if not ours or not theirs:
        print(f"{label:<40} {'-':>9}  {peer:<28} {'-':>9} {'-':>6}  (no samples)")
        continue
    a, b = statistics.median(ours), statistics.median(theirs)
    print(f"{label:<40} {a:9.1f}  {peer:<28} {b:9.1f} {a / b:6.2f}  {len(ours)}/{len(theirs)}")
    others = samples.get((key, "peer2"), [])
    if second and others:
        c = statistics.median(others)
        print(f"{'':<40} {'':>9}  {'  ' + second:<28} {c:9.1f} {a / c:6.2f}  {len(ours)}/{len(others)}")
for note in notes:
    print(note)
