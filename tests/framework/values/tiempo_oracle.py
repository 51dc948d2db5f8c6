#!/usr/bin/env python3
"""Reference answers for the time stamp tests, from Python's datetime.

Prints one case a line: a kind, then integers (a time stamp is year month day hour minute second millisecond,
millisecond -1 for none), "=" and the expected answer.
"""
import datetime as dt
import random
import sys

rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1992)
FIRST = dt.datetime(1992, 1, 1)
LAST = dt.datetime(2055, 12, 31, 23, 59, 59)
out = []


def stamp(t, ms):
    return [t.year, t.month, t.day, t.hour, t.minute, t.second, t.microsecond // 1000 if ms else -1]


def random_time(ms):
    t = FIRST + dt.timedelta(seconds=rng.randrange(int((LAST - FIRST).total_seconds())))
    return t.replace(microsecond=rng.randrange(1000) * 1000) if ms else t


def emit(kind, args, expected):
    out.append(" ".join([kind] + [str(a) for a in args] + ["="] + [str(e) for e in expected]))


# Adding and subtracting each unit.
UNITS = {"dias": ("days", 4000), "horas": ("hours", 90000), "minutos": ("minutes", 3000000),
         "segundos": ("seconds", 150000000), "milesimas": ("milliseconds", 2000000000)}
for unit, (name, most) in UNITS.items():
    for _ in range(400):
        ms = unit == "milesimas" or rng.random() < 0.5
        t = random_time(ms)
        n = rng.choice([0, 1, rng.randrange(1, 100), rng.randrange(most)])
        d = dt.timedelta(**{name: n})
        emit("sumar", [unit, n] + stamp(t, ms), stamp(t + d, ms))
        emit("restar", [unit, n] + stamp(t, ms), stamp(t - d, ms))
for _ in range(400):
    t = random_time(False).replace(day=rng.randrange(1, 29))
    n = rng.randrange(300)
    m = t.year * 12 + t.month - 1 + n
    emit("sumar", ["meses", n] + stamp(t, False), stamp(t.replace(year=m // 12, month=m % 12 + 1), False))
    m = t.year * 12 + t.month - 1 - n
    emit("restar", ["meses", n] + stamp(t, False), stamp(t.replace(year=m // 12, month=m % 12 + 1), False))

# Every day of the range with its weekday (Monday 0) and ISO week; every Monday with its ISO week.
day = FIRST.date()
while day <= LAST.date():
    emit("dia", [day.year, day.month, day.day], [day.weekday(), day.isocalendar()[1]])
    if day.weekday() == 0:
        emit("semana", [day.year, day.month, day.day], [day.isocalendar()[1]])
    day += dt.timedelta(days=1)

# Differences up to four weeks, as the drivers take them between records: the whole span in milliseconds.
def diff_case(t, later, ms_t, ms_later):
    span = later.replace(microsecond=later.microsecond if ms_later else 0) - \
        t.replace(microsecond=t.microsecond if ms_t else 0)
    emit("diferencia", stamp(later, ms_later) + stamp(t, ms_t),
         [span.days * 86400000 + span.seconds * 1000 + span.microseconds // 1000])

for _ in range(1500):
    ms_t, ms_later = rng.random() < 0.5, rng.random() < 0.5
    t = random_time(ms_t)
    later = t + dt.timedelta(milliseconds=rng.randrange(28 * 86400000))
    if not ms_later:
        later = later.replace(microsecond=0)
        if later < t.replace(microsecond=t.microsecond if ms_t else 0):
            later += dt.timedelta(seconds=1)
    diff_case(t, later, ms_t, ms_later)
for y in (2003, 2004):
    diff_case(dt.datetime(y, 2, 28, 23), dt.datetime(y, 3, 1), False, False)

# The packed time word at base 1992, and two-digit years 92 to 99.
def word(y, mo, d, h, mi, s):
    return (y << 26) | (mo << 22) | (d << 17) | (h << 12) | (mi << 6) | s

for _ in range(1000):
    t = random_time(False)
    emit("z", stamp(t, False), [word(t.year - 1992, t.month, t.day, t.hour, t.minute, t.second), t.year])
for yy in range(92, 100):
    t = random_time(False)
    emit("z", [yy] + stamp(t, False)[1:], [word(yy - 92, t.month, t.day, t.hour, t.minute, t.second), 1900 + yy])

# The OLE date: whole days since 1899-12-30 plus the time of day / 86400.
for _ in range(1000):
    t = random_time(True)
    days = (t.date() - dt.date(1899, 12, 30)).days
    emit("ole", stamp(t, True), ["%.17g" % (days + (t.hour * 3600 + t.minute * 60 + t.second) / 86400)])

# Texts with fixed separators for each date order (other orders write day, month, year), and with the locale's
# short date and "HH:mm:ss" (de_DE: dd.MM.yy; en_US: M/d/yy).
ORDERS = {0: "{d:02d}{s}{m:02d}{s}{y:04d}", 1: "{m:02d}{s}{d:02d}{s}{y:04d}", 2: "{y:04d}{s}{m:02d}{s}{d:02d}",
          3: "{y:04d}{s}{d:02d}{s}{m:02d}"}
for _ in range(600):
    ms = rng.random() < 0.5
    t = random_time(ms)
    order = rng.choice([-1, 0, 1, 2, 3, 4, 9])
    sf, sh = rng.choice("/-."), rng.choice(":.h")
    sdt, sms = rng.choice(" T_"), rng.choice(".,")
    date = ORDERS.get(order, ORDERS[0]).format(d=t.day, m=t.month, y=t.year, s=sf)
    text = date + sdt + "%02d%s%02d%s%02d" % (t.hour, sh, t.minute, sh, t.second)
    if ms:
        text += sms + "%03d" % (t.microsecond // 1000)
    emit("texto", [ord(sdt), ord(sms), ord(sf), ord(sh), order] + stamp(t, ms), [text])
for loc, fmt in (("de", "{d:02d}.{m:02d}.{yy:02d}"), ("en", "{m}/{d}/{yy:02d}")):
    for _ in range(100):
        ms = rng.random() < 0.5
        t = random_time(ms)
        text = fmt.format(d=t.day, m=t.month, yy=t.year % 100) + " " + t.strftime("%H:%M:%S")
        if ms:
            text += ".%03d" % (t.microsecond // 1000)
        emit("local_" + loc, stamp(t, ms), [text])

print("\n".join(out))
