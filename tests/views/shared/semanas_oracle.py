#!/usr/bin/env python3
"""Reference answers for SemanasEntreFechas from Python's calendar: random date pairs 1950-2050, each line
"end-year end-month end-day start-year start-month start-day = weeks", the weeks counted as the distinct ISO weeks
of the days from the start's Monday to the end (1 when the end lies before the start's week)."""
import datetime as dt
import random
import sys

rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 35)
FIRST = dt.date(1950, 1, 1)
LAST = dt.date(2050, 12, 31)
span = (LAST - FIRST).days
for _ in range(600):
    start = FIRST + dt.timedelta(days=rng.randrange(span))
    end = start + dt.timedelta(days=rng.choice([rng.randrange(-10, 10), rng.randrange(-400, 1200)]))
    end = min(max(end, FIRST), LAST)
    monday = start - dt.timedelta(days=start.weekday())
    weeks = {(monday + dt.timedelta(days=d)).isocalendar()[:2] for d in range((end - monday).days + 1)}
    print(end.year, end.month, end.day, start.year, start.month, start.day, "=", max(1, len(weeks)))
