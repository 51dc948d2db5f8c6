#!/usr/bin/env python3
"""Checks a harmonics export read back with Python's csv against the recording the generator wrote.

argv: the file, its separator, the highest recorded order N, the records R, the series S with data. Every record
is a row after the header; each row and the header hold the date, the time and, per series, its fundamental and
the orders 2..N. Prints "ok", or what differs.
"""
import csv
import io
import sys

path, sep, n, r, s = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
with open(path, "rb") as f:
    rows = list(csv.reader(io.StringIO(f.read().decode("cp1252"), newline=""), delimiter=sep))
expected = 2 + s * (1 + (n - 1))
problems = []
if len(rows) != r + 1:
    problems.append("%d rows, expected %d" % (len(rows), r + 1))
for i, row in enumerate(rows):
    if len(row) != expected:
        problems.append("row %d: %d fields, expected %d" % (i, len(row), expected))
print("ok" if not problems else "\n".join(problems[:5]))
