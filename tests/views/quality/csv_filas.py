#!/usr/bin/env python3
"""Reads a text export with Python's csv module: argv the file (Windows-1252 bytes) and its separator. Prints each
row on a line of its own, its fields joined by the unit separator (0x1F), as UTF-8."""
import csv
import io
import sys

with open(sys.argv[1], "rb") as f:
    rows = csv.reader(io.StringIO(f.read().decode("cp1252"), newline=""), delimiter=sys.argv[2])
    sys.stdout.buffer.write("".join("\x1f".join(row) + "\n" for row in rows).encode("utf-8"))
