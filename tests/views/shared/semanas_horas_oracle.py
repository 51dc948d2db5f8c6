#!/usr/bin/env python3
"""Hourly stamps over a year with random gaps (some of them longer than a week), each line "y m d h", then a line
"starts i0 i1 ..." with the indices where a new Monday-based week begins."""
import datetime as dt
import random
import sys

rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 7)
t = dt.datetime(2023, 12, 20)
end = dt.datetime(2025, 1, 10)
stamps = []
while t < end:
    stamps.append(t)
    r = rng.random()
    t += dt.timedelta(hours=1 if r < 0.97 else (rng.randrange(2, 60) if r < 0.995 else rng.randrange(150, 400)))
starts = [0]
for i in range(1, len(stamps)):
    a, b = stamps[i - 1].date(), stamps[i].date()
    if (a - dt.timedelta(days=a.weekday())) != (b - dt.timedelta(days=b.weekday())):
        starts.append(i)
for s in stamps:
    print(s.year, s.month, s.day, s.hour)
print("starts", *starts)
