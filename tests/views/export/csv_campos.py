#!/usr/bin/env python3
"""Reads a text export with Python's csv module and checks that every row holds as many fields as the header.

argv: the file (Windows-1252 bytes), its separator and optionally how many rows follow the header (a file whose
table is followed by other blocks). Prints "ok", or each row whose field count differs.
"""
import csv
import io
import sys

with open(sys.argv[1], "rb") as f:
    rows = list(csv.reader(io.StringIO(f.read().decode("cp1252"), newline=""), delimiter=sys.argv[2]))
if len(sys.argv) > 3:
    rows = rows[: int(sys.argv[3]) + 1]
problems = []
if not rows:
    problems.append("no header")
for i, row in enumerate(rows[1:], 2):
    if len(row) != len(rows[0]):
        problems.append("row %d: %d fields against the header's %d" % (i, len(row), len(rows[0])))
print("ok" if not problems else "\n".join(problems[:5]))
