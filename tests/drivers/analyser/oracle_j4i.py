#!/usr/bin/env python3
"""oracle_j4i.py FILE

Expected harmonic analysis of a J4I file, worked out record by record with numpy's FFT from the record layout
(records of 1000 bytes, 64 samples per channel, or 1800 bytes, 128; big-endian fields). Only records whose check
byte is right are analysed; the current factor follows the scale code the
records share after loading (the largest). Prints, per record r and channel c (0-2 voltages, 3-5 currents):
  scalars r c rms thd d fund fasefund
  amp r c v...      (orders 0 .. n-1, % of the fundamental)
  fase r c v...
  desfase r c v...
  mask r c m...     (1 where the order carries signal, so its phase does not depend on the transform's rounding)
"""
import math
import sys

import numpy as np

PI = 3.141592653589793
RAIZ = 0.7071070623732069


def be32(b, i):
    v = int.from_bytes(b[i:i + 4], "big", signed=True)
    return 0 if b[i] in (0x7F, 0x80) else v


def be16s(b, i):
    return int.from_bytes(b[i:i + 2], "big", signed=True)


def relativo(a, b, c):
    d = a * 180 / PI - b * c
    while d < 0 or d >= 360:
        d += 360 if d < 0 else -360
    return 0.0 if 360 - d < 0.05 else d


def desfase(a, b, c, d, canal):
    x = a - b * c if canal < 3 else a - b * (c - d)
    while x < 0:
        x += 360
    while x > 360:
        x -= 360
    return x


def registros(data):
    pos, L = 0, None
    if len(data) >= 13:
        L = {0: 1000, 1: 1800}.get(data[12])
    while L and pos + L <= len(data):
        rec = data[pos:pos + L]
        if sum(rec) % 256 == 0xFE:
            yield rec
        pos += L
        if pos + 13 <= len(data) and data[pos + 12] in (0, 1):
            L = 1000 if data[pos + 12] == 0 else 1800


def analizar(rec, r, escala):
    N = 64 if len(rec) == 1000 else 128
    n = 31 if N == 64 else 51
    base = 200 + 12 * N
    num, den, fac = be32(rec, base), be32(rec, base + 4), be32(rec, base + 8)
    salida = []
    F = [0.0] * 6
    datos = []
    for c in range(6):
        fase, corriente = c % 3, c >= 3
        s = np.array([be16s(rec, 200 + 4 * N * fase + 4 * h + (2 if corriente else 0)) for h in range(N)], float)
        f = num / den if not corriente else fac * (0.2 if escala == 0 else 0.0002)
        X = np.fft.fft(s * f)[:n]
        A = np.abs(X)
        A[0] /= N
        A[1:] /= N / 2
        A[1:][A[1:] < 0.001] = 0
        phi = [0.0 if X[h] == 0 else math.atan2(X[h].real, -X[h].imag) for h in range(n)]
        phi[0] = phi[1]
        rms = f * math.sqrt(float(np.sum(s * s)) / N)
        A1 = A[1]
        S = float(np.sum(A[2:] ** 2))
        amp = [100.0] * n if A1 == 0 else [100 * A[0] / A1, 100.0] + [100 * a / A1 for a in A[2:]]
        tot = A1 * A1 + S
        H = 100.0 if tot == 0 else 100 * math.sqrt(S / tot)
        D = 10000 - H * H
        d = min(math.sqrt(10000 * H * H / D), 1000.0) if D > 0 else 1000.0
        fas = [relativo(phi[0], 0, 0), relativo(phi[1], 1, 0)]
        Fc = fas[1]
        Fv = Fc if c < 3 else datos[c - 3]["fas"][1]
        des = [desfase(fas[0], 0, 0, 0, c), desfase(fas[1], 1, 0, 0, c)]
        for h in range(2, n):
            fas.append(relativo(phi[h], h, Fc))
            des.append(desfase(fas[h], h, Fv, Fc, c))
        mask = [1 if h == 0 or A[h] > 1e-6 * max(A1, 1e-300) else 0 for h in range(n)]
        band = 20 if corriente else 5
        x = dict(rms=rms, thd=H, d=d, fund=A1 * RAIZ, ff=Fc, amp=amp, fas=fas, des=des, mask=mask)
        if np.all(np.abs(s) <= band):
            x = dict(rms=0.0, thd=0.0, d=0.0, fund=0.0, ff=0.0, amp=[0.0] * n, fas=[0.0] * n, des=[0.0] * n,
                     mask=[1] * n)
        datos.append(x)
    P = datos[0]["ff"]
    k = PI * 0.005555555555555556
    for x in datos:
        x["ff"] = relativo(x["ff"] * k, 1, P)
        for h in range(2, n):
            x["fas"][h] = relativo(x["fas"][h] * k, 1, P)
    for c, x in enumerate(datos):
        print("scalars", r, c, repr(x["rms"]), repr(x["thd"]), repr(x["d"]), repr(x["fund"]), repr(x["ff"]))
        for clave, nombre in (("amp", "amp"), ("fas", "fase"), ("des", "desfase"), ("mask", "mask")):
            print(nombre, r, c, " ".join(repr(v) for v in x[clave]))


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    recs = list(registros(data))
    # After loading every record has the file's largest current scale code; the sample factor follows it.
    escala = max((rec[5] for rec in recs), default=0)
    for r, rec in enumerate(recs):
        analizar(rec, r, escala)


if __name__ == "__main__":
    main()
