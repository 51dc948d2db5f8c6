#!/usr/bin/env python3
"""Reference statistics of the voltage compliance from numpy: each input line "required lower upper v1 v2 ...",
each output line "maximum minimum mean share percentile verdict", the percentile being the value at position
required * n // 100 of the sorted values (the last one when that reaches n)."""
import sys

import numpy as np

for line in sys.stdin:
    fields = line.split()
    if not fields:
        continue
    required = int(fields[0])
    lower, upper = float(fields[1]), float(fields[2])
    v = np.array([float(x) for x in fields[3:]])
    within = int(np.count_nonzero((v >= lower) & (v <= upper)))
    n = len(v)
    share = within / n * 100
    percentile = sorted(v)[min(required * n // 100, n - 1)]
    verdict = 0 if within * 100 < required * n else 1
    print(repr(float(v.max())), repr(float(v.min())), repr(float(np.mean(v))), repr(share), repr(float(percentile)),
          verdict)
