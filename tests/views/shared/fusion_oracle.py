#!/usr/bin/env python3
"""Reference answers for the merge of several series onto one time axis, transcribed step by step from the
routine's description, with a linear search for every boundary. Stamps are whole minutes from a base date.

Output, one case after the other:
  case <n>
  t <i> <stamps of series i>        (n lines)
  v <i> <values of series i>        (n lines, whole numbers)
  b <i> <boundaries of series i>    (n lines, begins and ends alternating)
  rows <r>
  T <row stamps>
  V <i> <row values of series i, N for no data>   (n lines)
  B <merged boundaries>
"""
import random
import sys

NO_DATA = None


def merge(times, values, intervals):
    n = len(values)
    pos = [0] * n
    out_t = [[] for _ in range(n)]
    out_v = [[] for _ in range(n)]
    merged = []
    prev = None
    rows = 0
    while True:
        cand = float("inf")
        marked = []
        for j in range(n):
            if pos[j] < len(times[j]):
                if times[j][pos[j]] == cand:
                    marked.append(j)
                elif times[j][pos[j]] < cand:
                    cand = times[j][pos[j]]
                    marked = [j]
        if not marked:
            break
        t = cand
        for i in range(n):
            if i in marked:
                out_v[i].append(values[i][pos[i]])
                pos[i] += 1
            else:
                out_v[i].append(NO_DATA)
        for i in range(n):
            out_t[i].append(t)
        # boundary step
        match = None
        parities = set()
        for a, arr in enumerate(intervals):
            for p, b in enumerate(arr):
                if b == t:
                    match = (a, p)
                    parities.add(p % 2)
        if match is not None and len(parities) == 1:
            a, p = match
            if prev is not None and a != prev:
                if p % 2 == 0:
                    src = times[prev]
                    k = next((k for k, s in enumerate(src) if s >= t), None)
                    if k is not None:
                        close = src[k - 1] if k > 0 else src[0]
                        if not merged or merged[-1] != close:
                            merged.append(close)
                else:
                    src = times[n - 1]
                    last = merged[-1]
                    k = next((k for k in range(len(src) - 1, -1, -1) if src[k] <= last), None)
                    if k is not None and k + 1 < len(src):
                        merged.append(src[k + 1])
            merged.append(t)
            prev = a
        rows += 1
    return rows, out_t[0] if n else [], out_v, merged


def series(rng, pool):
    k = rng.randrange(0, 12)
    stamps = sorted(rng.choice(pool) for _ in range(k))
    if stamps and rng.random() < 0.2:
        d = rng.randrange(len(stamps))
        stamps.insert(d, stamps[d])
    return stamps


def boundaries(rng, stamps, others):
    choice = sorted(set(stamps + ([rng.choice(others)] if others and rng.random() < 0.4 else [])))
    if not choice:
        return []
    m = rng.randrange(1, min(3, len(choice)) + 1) * 2
    picks = sorted(rng.choice(choice) for _ in range(m))
    return picks


def show(n, times, values, intervals):
    rows, row_t, out_v, merged = merge(times, values, intervals)
    print("case", n)
    for i in range(n):
        print("t", i, *times[i])
    for i in range(n):
        print("v", i, *values[i])
    for i in range(n):
        print("b", i, *intervals[i])
    print("rows", rows)
    print("T", *row_t)
    for i in range(n):
        print("V", i, *("N" if x is None else x for x in out_v[i]))
    print("B", *merged)


def main():
    rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 106)
    cases = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    # Then as many cases whose series share one time axis (the series of one file).
    one_axis = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    for c in range(cases):
        n = rng.randrange(2, 5)
        pool = sorted(rng.sample(range(0, 28 * 1440), rng.randrange(3, 25)))
        times = [series(rng, pool) for _ in range(n)]
        values = [[rng.randrange(-500, 500) for _ in s] for s in times]
        allstamps = sorted({s for t in times for s in t})
        intervals = [boundaries(rng, times[i], allstamps) for i in range(n)]
        show(n, times, values, intervals)
    for c in range(one_axis):
        n = rng.randrange(2, 5)
        stamps = sorted(rng.sample(range(0, 28 * 1440), rng.randrange(1, 25)))
        times = [list(stamps) for _ in range(n)]
        values = [[rng.randrange(-500, 500) for _ in stamps] for _ in range(n)]
        intervals = [boundaries(rng, stamps, stamps) for _ in range(n)]
        show(n, times, values, intervals)

main()
