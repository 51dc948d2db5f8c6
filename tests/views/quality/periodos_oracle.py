#!/usr/bin/env python3
"""Reference names of quality study periods from Python's datetime: random study begins 1990-2030 and periods,
each line "grouping year month day hour period = name", the name as the result window writes it."""
import datetime as dt
import random
import sys

MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December"]
rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 33)
for _ in range(800):
    g = rng.randrange(6)
    b = dt.datetime(1990, 1, 1) + dt.timedelta(hours=rng.randrange(40 * 365 * 24))
    p = rng.choice([0, 1, 2, rng.randrange(400), rng.randrange(20000)])
    if g == 0:
        name = "Year [1/1]: %d" % (b.year + p)
    elif g == 1:
        t = b.month - 1 + p
        name = "Month [1/1]: %s, %d" % (MONTHS[t % 12], b.year + t // 12)
    elif g == 2:
        d = b.date() + dt.timedelta(days=7 * p)
        monday = d - dt.timedelta(days=d.weekday())
        sunday = monday + dt.timedelta(days=6)
        years = "%d" % monday.year if monday.year == sunday.year else "%d - %d" % (monday.year, sunday.year)
        name = "Week %d, %s [1/1]: From %d, %s To %d, %s" % (monday.isocalendar()[1], years, monday.day,
                                                           MONTHS[monday.month - 1], sunday.day,
                                                           MONTHS[sunday.month - 1])
    elif g == 3:
        d = b.date() + dt.timedelta(days=p)
        name = "Day [1/1]: %d, %s, %d" % (d.day, MONTHS[d.month - 1], d.year)
    elif g == 4:
        h = b + dt.timedelta(hours=p)
        name = "Hour [1/1]: %d, %s, %d %02d:00:00" % (h.day, MONTHS[h.month - 1], h.year, h.hour)
    else:
        name = "None"
    print(g, b.year, b.month, b.day, b.hour, p, "=", name)
