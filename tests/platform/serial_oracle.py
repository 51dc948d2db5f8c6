"""Serial dates (days since 1899-12-30, the time as the fraction) of random stamps 1900-2099, by datetime.

Lines: "<year> <month> <day> <hour> <minute> <second> <millisecond> <serial>".
"""
import datetime
import random
import sys

rnd = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
epoch = datetime.datetime(1899, 12, 30)
for _ in range(3000):
    d = datetime.date.fromordinal(rnd.randint(datetime.date(1900, 1, 1).toordinal(),
                                              datetime.date(2099, 12, 31).toordinal()))
    t = datetime.datetime(d.year, d.month, d.day, rnd.randint(0, 23), rnd.randint(0, 59), rnd.randint(0, 59),
                          rnd.randint(0, 999) * 1000)
    serial = (t - epoch) / datetime.timedelta(days=1)
    print(t.year, t.month, t.day, t.hour, t.minute, t.second, t.microsecond // 1000, repr(serial))
