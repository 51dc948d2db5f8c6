"""Reference values for the shared view routines: calendar days by datetime, Plt by numpy.

Lines: "dias <end y m d> <start y m d> = <days or -1>" and "plt <values...> = <cube root of the mean of cubes>".
"""
import datetime
import random
import sys

import numpy as np


def main():
    rnd = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    first = datetime.date(1900, 1, 1).toordinal()
    last = datetime.date(2100, 12, 31).toordinal()
    for _ in range(4000):
        a = datetime.date.fromordinal(rnd.randint(first, last))
        # Half the pairs close together, so that month and year ends are crossed often.
        if rnd.random() < 0.5:
            b = datetime.date.fromordinal(min(last, max(first, a.toordinal() + rnd.randint(-70, 70))))
        else:
            b = datetime.date.fromordinal(rnd.randint(first, last))
        d = (b - a).days
        print("dias %d %d %d %d %d %d = %d" % (b.year, b.month, b.day, a.year, a.month, a.day, d if d >= 0 else -1))
    for count in (12, 12, 12, 7, 1):
        v = np.array([rnd.uniform(0.05, 4.0) for _ in range(count)])
        print("plt " + " ".join(repr(float(x)) for x in v) + " = " + repr(float(np.cbrt(np.mean(v ** 3)))))


main()
