#!/usr/bin/env python3
"""The merge of a device's recordings, worked out on its own from what each file's driver answers alone.

Input (a file): lines "var FILE PROPERTY CODE NAME", then "rec FILE PROPERTY STAMP VALUE" in each file's record
order; files in time order. A series is one property of one variable code across the files; its records are
those of its files laid end to end and ordered by stamp, a stamp of two files keeping the earlier file's record
first. Its name is the first file's, the file name replaced by the device's key (characters 2-4).

Output, one series per line in the order of its first variable: "NAME|COUNT|VALUE VALUE ...".
"""
import sys

variables = []  # (file, property, code, name)
records = {}
files = []
with open(sys.argv[1]) as f:
    for line in f:
        w = line.rstrip("\n").split(" ", 4)
        if w[0] == "file":
            files.append(w[1])
        elif w[0] == "var":
            variables.append((int(w[1]), int(w[2]), int(w[3]), w[4]))
        elif w[0] == "rec":
            records.setdefault((int(w[1]), int(w[2])), []).append((int(w[3]), float(w[4])))

groups = {}
order = []
for fichero, prop, code, name in variables:
    key = (prop, code)
    if key not in groups:
        groups[key] = []
        order.append(key)
    groups[key].append((fichero, name))

for key in order:
    members = groups[key]
    rows = []
    for fichero, _ in members:
        rows.extend(records.get((fichero, key[0]), []))
    rows.sort(key=lambda r: r[0])  # stable: the earlier file first on a tie
    first_file, first_name = members[0]
    name = first_name
    if len(members) > 1:
        fname = files[first_file]
        if name.startswith(fname + " "):
            name = fname[1:4] + name[len(fname):]
    print(name + "|" + str(len(rows)) + "|" + " ".join(repr(v) for _, v in rows))
