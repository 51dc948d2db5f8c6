#!/usr/bin/env python3
"""Checks an events-history export read back with Python's csv against the events the generator placed.

argv: the file, its separator, then one event per argument "PHASE,KIND,LEVEL" (kind 0 sag, 1 interruption, 2
swell; the extreme in p.u.). The generator records an event's average as the mean of its maximum and minimum
(the rated voltage on one side) and its previous value as the rated voltage. Prints "ok" when the header and
every event row have the same number of fields and each event's value text stands whole in its phase's column;
otherwise what differs.
"""
import csv
import io
import sys

with open(sys.argv[1], "rb") as f:
    rows = list(csv.reader(io.StringIO(f.read().decode("cp1252"), newline=""), delimiter=sys.argv[2]))
events = [tuple(a.split(",")) for a in sys.argv[3:]]
problems = []
header = rows[0]
if len(rows) - 1 != len(events):
    problems.append("rows %d, events %d" % (len(rows) - 1, len(events)))
for row, (phase, kind, level) in zip(rows[1:], events):
    if len(row) != len(header):
        problems.append("%d fields against %d: %r" % (len(row), len(header), row))
        continue
    nivel = float(level) * 100
    lo, hi = (100.0, nivel) if kind == "2" else (nivel, 100.0)
    text = "%.1f%% (Vm %.1f%%, Va %.1f%%)" % (nivel, (lo + hi) / 2, 100.0)
    column = len(header) - 3 + int(phase)
    if row[column] != text:
        problems.append("phase %s: %r, expected %r" % (phase, row[column], text))
print("ok" if not problems else "\n".join(problems))
