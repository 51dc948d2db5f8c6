# Checks a Plt export against cbrt(mean(Pst^3)) over each window of N values (IEC 61000-4-15), read with
# Python's csv: plt_oraculo.py EXPORT PST N DECIMALS. Prints the count of complete cells that match.
import csv
import io
import sys

import numpy as np

export, pst_file, n, decimals = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
pst = np.loadtxt(pst_file)
with open(export, "rb") as f:
    rows = list(csv.reader(io.StringIO(f.read().decode("cp1252"), newline=""), delimiter=";"))
assert rows[0][:2] == ["Date", "Time"], rows[0]
rows = rows[1:]
assert len(rows) == len(pst), (len(rows), len(pst))
matched = 0
for k, row in enumerate(rows):
    cell = row[2]
    if k < n - 1:
        assert cell == "?", (k, cell)
        continue
    expected = np.cbrt(np.mean(pst[k - n + 1 : k + 1] ** 3))
    got = float(cell.replace(",", "."))
    assert abs(got - expected) <= 0.5 * 10**-decimals + 1e-9, (k, got, expected)
    matched += 1
print(matched, "cells match")
