"""Reference values for the energy study tests, from Python's datetime and numpy.

calendario: "dia i Y M D" for day indexes from 1 January 1992, "meses n D" (days of the first n months from
January 1992) and "bisiestos Y0 Y1 n" (leap years from Y0 to Y1).
contador STEP DIR: counters at a constant 2.5 kW sampled every STEP minutes from 2023-01-01 to the end of 2024,
written to DIR (stamps.bin: six int16 per sample; lecturas.bin: float64 kWh) with expected.txt, one line
"level period point kWh" per sub-period of every view, by the exact overlap of each sub-period with the samples.
"""
import calendar
import datetime as dt
import os
import sys

import numpy as np


def calendario():
    base = dt.date(1992, 1, 1)
    ultimo = (dt.date(2055, 12, 31) - base).days
    for i in list(range(0, ultimo + 1, 13)) + [ultimo, 58, 59, 60, 365, 366]:
        d = base + dt.timedelta(days=i)
        print("dia", i, d.year, d.month, d.day)
    for n in range(0, 64 * 12 + 1, 7):
        y, m = 1992 + n // 12, n % 12 + 1
        print("meses", n, (dt.date(y, m, 1) - base).days)
    for y0, y1 in [(1992, 2055), (1999, 2001), (2100, 2100), (2000, 2000), (2023, 2024)]:
        print("bisiestos", y0, y1, sum(1 for y in range(y0, y1 + 1) if calendar.isleap(y)))


def contador(paso, carpeta):
    potencia = 2.5  # [kW]
    t0 = dt.datetime(2023, 1, 1)
    fin = dt.datetime(2025, 1, 1)
    total = int((fin - t0).total_seconds())
    segundos = np.arange(0, total, paso * 60, dtype=np.int64)
    lecturas = potencia * segundos / 3600.0
    t = np.datetime64("2023-01-01T00:00:00") + segundos.astype("timedelta64[s]")
    meses = t.astype("datetime64[M]")
    dias = t.astype("datetime64[D]")
    del_dia = (t - dias).astype(np.int64)
    campos = np.stack([meses.astype("datetime64[Y]").astype(np.int64) + 1970,
                       meses.astype(np.int64) % 12 + 1,
                       (dias - meses).astype(np.int64) + 1,
                       del_dia // 3600, del_dia // 60 % 60, del_dia % 60], axis=1).astype("<i2")
    campos.tofile(os.path.join(carpeta, "stamps.bin"))
    lecturas.astype("<f8").tofile(os.path.join(carpeta, "lecturas.bin"))
    primero = t0
    ultimo = t0 + dt.timedelta(seconds=int(segundos[-1]))

    def energia(a, b):
        a, b = max(a, primero), min(b, ultimo)
        return max(0.0, (b - a).total_seconds()) * potencia / 3600.0

    filas = []
    anyos = [dt.datetime(2023, 1, 1), dt.datetime(2024, 1, 1), dt.datetime(2025, 1, 1)]
    for q in range(2):
        filas.append((0, 0, q, energia(anyos[q], anyos[q + 1])))
    mes = 0
    dia = 0
    for i, y in enumerate((2023, 2024)):
        for m in range(1, 13):
            a = dt.datetime(y, m, 1)
            b = dt.datetime(y + (m == 12), m % 12 + 1, 1)
            filas.append((1, i, m - 1, energia(a, b)))
            for d in range(calendar.monthrange(y, m)[1]):
                c = a + dt.timedelta(days=d)
                filas.append((2, mes, d, energia(c, c + dt.timedelta(days=1))))
                for h in range(24):
                    e = c + dt.timedelta(hours=h)
                    filas.append((3, dia, h, energia(e, e + dt.timedelta(hours=1))))
                dia += 1
            mes += 1
    with open(os.path.join(carpeta, "expected.txt"), "w") as f:
        for n, p, q, v in filas:
            f.write("%d %d %d %.9f\n" % (n, p, q, v))


if __name__ == "__main__":
    if sys.argv[1] == "calendario":
        calendario()
    else:
        contador(int(sys.argv[2]), sys.argv[3])
