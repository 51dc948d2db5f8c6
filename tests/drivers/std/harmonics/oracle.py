#!/usr/bin/env python3
"""oracle.py harmonics|stats OUT

Expected harmonic analysis of STD wave forms, worked out with numpy's FFT record by record in the order the
instruments' software used (every series of a record, then the alignment to VL1).

Writes the input arrays and the expected tables as text lines:
  case NAME P R            then the lines of that case, up to "end"
  ratios VP VS IP IS NP NS
  array A                  fixed array A (0-6 one cycle, 7-12 two cycles) is present
  points A R v...          its points in record R
  count G                  entries per record of the per-order tables
  table NAME S v...        a per-order table (mag, inter, fase, rel) or per-record values (rms, d, thd, fund,
                           fasefund) of series S; "mask NAME S m..." marks the phases worth comparing (1)
  wave S R v...            the points series S gives for record R (first family, else second)
Phases of bins that hold no signal are transform noise in every implementation; their mask is 0.
"""
import math
import sys

import numpy as np

PI = 3.141592653589793
SIN = -9999.9
UMBRAL = 0.001
RAIZ2 = 1.414213
FUERTE = 1e-3  # a bin this large has a phase that does not depend on the transform's rounding


def armonicos_por_puntos(p):
    return {32: 17, 64: 31, 128: 51}.get(p, 0)


def normalizar(x):
    while x < 0:
        x += 360
    while x >= 360:
        x -= 360
    return 0.0 if x >= 359.95 else x


def normalizar_cerrado(x):
    while x < 0:
        x += 360
    while x > 360:
        x -= 360
    return x


def grados(p, h, r):
    return normalizar(p * 180 / PI - h * r)


def d_de(f1, s):
    total = f1 * f1 + s
    return 100.0 if total == 0 else math.sqrt(s / total) * 100


def thd_de(d):
    if d == SIN:
        return SIN
    resto = 10000 - d * d
    if resto <= 0:
        return 1000.0
    t = math.sqrt(d * d * 10000 / resto)
    return 1000.0 if t > 1000 else t


def espectro(x, n):
    p = len(x)
    X = np.fft.fft(np.asarray(x, dtype=float))[:n]
    crudo = np.abs(X)
    mag = [float(crudo[0] / p)] + [float(a / (p / 2)) for a in crudo[1:]]
    fuerte = [m >= FUERTE for m in mag]
    mag = [m if i == 0 or m >= UMBRAL else 0.0 for i, m in enumerate(mag)]
    fas = [0.0 if (z.real == 0 and z.imag == 0) else math.atan2(z.real, -z.imag) for z in X]
    return mag, fas, fuerte


class Caso:
    def __init__(self, nombre, p, registros, ratios):
        self.nombre, self.p, self.r, self.ratios = nombre, p, registros, ratios
        self.arrays = {}  # array -> list of point lists per record

    def serie_familia(self, s):
        if s in self.arrays:
            return 1
        if s < 6 and 7 + s in self.arrays:
            return 2
        return 0

    def relacion(self, s):
        vp, vs, ip, is_, np_, ns = self.ratios
        return vp / vs if s < 3 else ip / is_ if s < 6 else np_ / ns

    def calcular(self):
        p, n = self.p, armonicos_por_puntos(self.p)
        una_tension = any(a in self.arrays for a in (0, 1, 2))
        g = n if una_tension else n // 2
        self.g = g
        res = {s: {t: [] for t in ("mag", "inter", "fase", "rel", "mfase", "mrel")} for s in range(7)}
        esc = {s: [] for s in range(7)}  # per record: rms, d, fund, fase, fase_fuerte
        ondas = {}
        for k in range(self.r):
            bloques = {}
            for s in range(7):
                fam = self.serie_familia(s)
                if fam == 0:
                    continue
                a = s if fam == 1 else 7 + s
                pts = list(self.arrays[a][k])
                ratio = self.relacion(s)
                sin_senal = s < 6 and all(-(10 if s < 3 else 20) <= v <= (10 if s < 3 else 20) for v in pts)
                B = {t: [0.0] * g for t in ("mag", "inter", "fase", "rel")}
                M = {t: [0] * g for t in ("fase", "rel")}
                if sin_senal:
                    esc[s].append((0.0, 0.0, 0.0, 0.0, True))
                    ondas[(s, k)] = [0.0] * p
                    M = {t: [1] * g for t in ("fase", "rel")}
                    bloques[s] = (B, M)
                    continue
                ondas[(s, k)] = [float(v) for v in pts]
                rms = ratio * math.sqrt(sum(v * v for v in pts) / p)
                mag, fas, fuerte = espectro([v * ratio for v in pts], n)
                if fam == 1:
                    f1 = mag[1]
                    S = sum(m * m for m in mag[2:n])
                    fund, d = f1 / RAIZ2, d_de(f1, S)
                    if s < 6:
                        mag = [100.0 if i == 1 else (100.0 if f1 == 0 else m * 100 / f1) for i, m in enumerate(mag)]
                    deg = [grados(fas[0], 0, 0), grados(fas[1], 0, 0)]
                    deg += [grados(fas[h], h, deg[1]) for h in range(2, n)]
                    bin_de = list(range(n))
                else:
                    f1 = mag[2]
                    S = sum(m * m for m in mag[3:n])
                    fund, d = f1 / RAIZ2, d_de(f1, S)
                    mag = [100.0 if i == 2 else m if i == 1 else (100.0 if f1 == 0 else m * 100 / f1)
                           for i, m in enumerate(mag)]
                    ordenes = n // 2 + 1
                    deg = [grados(fas[0], 0, 0), grados(fas[2], 0, 0)]
                    deg += [grados(fas[2 * h], h, deg[1]) for h in range(2, ordenes)]
                    bin_de = [2 * h for h in range(ordenes)]
                fase = deg[1]
                ref_fuerte = fuerte[bin_de[1]]
                entradas = min(g, len(bin_de))
                for h in range(entradas):
                    B["mag"][h] = mag[bin_de[h]]
                    if fam == 2 and h > 0:
                        B["inter"][h] = mag[2 * h - 1]
                    B["fase"][h] = deg[h]
                    M["fase"][h] = int(fuerte[bin_de[h]] and (h < 2 or ref_fuerte))
                M["fase"][entradas:] = [1] * (g - entradas)  # zeros past what the family holds
                esc[s].append((rms, d, fund, fase, ref_fuerte))
                bloques[s] = (B, M, deg, entradas, ref_fuerte, bin_de, fuerte)
            # Relative phases, now that the voltages of the record are known.
            for s in range(7):
                if s not in bloques or len(bloques[s]) == 2:
                    continue
                B, M, deg, entradas, ref_fuerte, bin_de, fuerte = bloques[s]
                if s == 6:
                    M["rel"] = [1] * g
                    continue
                fase = esc[s][k][3]
                if s < 3:
                    v, v_fuerte, referencia = fase, ref_fuerte, fase
                else:
                    vs = esc[s - 3][k] if self.serie_familia(s - 3) else (0, 0, 0, 0.0, True)
                    v, v_fuerte = vs[3], vs[4]
                    referencia = v - fase
                for h in range(entradas):
                    B["rel"][h] = normalizar_cerrado(deg[h]) if h < 2 else normalizar_cerrado(deg[h] - h * referencia)
                    M["rel"][h] = int(M["fase"][h] and (h < 2 or v_fuerte))
                M["rel"][entradas:] = [1] * (g - entradas)
                bloques[s] = (B, M)
            # Alignment to VL1's fundamental.
            for s in sorted(bloques):
                B, M = bloques[s][0], bloques[s][1]
                if self.serie_familia(0) and n > 0:
                    b = esc[0][k][3]
                    b_fuerte = esc[0][k][4]
                    fam = self.serie_familia(s)
                    hasta = g if fam == 1 else min(g, n // 2 + 1)
                    for h in range(2, hasta):
                        B["fase"][h] = normalizar(B["fase"][h] - b)
                        M["fase"][h] = int(M["fase"][h] and b_fuerte)
                for t in ("mag", "inter", "fase", "rel"):
                    res[s][t] += B[t]
                res[s]["mfase"] += M["fase"]
                res[s]["mrel"] += M["rel"]
        self.res, self.esc, self.ondas = res, esc, ondas

    def valores(self, s):
        filas = self.esc[s]
        alineado = self.serie_familia(0) and armonicos_por_puntos(self.p) > 0
        fasef, mascara = [], []
        for k, (rms, d, fund, fase, fuerte) in enumerate(filas):
            if alineado:
                b, b_fuerte = self.esc[0][k][3], self.esc[0][k][4]
                fasef.append(0.0 if s == 0 else normalizar(fase - b))
                mascara.append(int(fuerte and b_fuerte) if s else 1)
            else:
                fasef.append(fase)
                mascara.append(int(fuerte))
        return {
            "rms": [f[0] for f in filas],
            "d": [f[1] for f in filas],
            "thd": [thd_de(f[1]) for f in filas],
            "fund": [f[2] for f in filas],
            "fasefund": fasef,
            "mfasefund": mascara,
        }

    def escribir(self, out):
        fmt = lambda v: repr(float(v))
        out.write(f"case {self.nombre} {self.p} {self.r}\n")
        out.write("ratios " + " ".join(fmt(x) for x in self.ratios) + "\n")
        for a in sorted(self.arrays):
            out.write(f"array {a}\n")
            for k, pts in enumerate(self.arrays[a]):
                out.write(f"points {a} {k} " + " ".join(str(int(v)) for v in pts) + "\n")
        out.write(f"count {self.g}\n")
        for s in range(7):
            if not self.serie_familia(s):
                continue
            for t in ("mag", "inter", "fase", "rel"):
                out.write(f"table {t} {s} " + " ".join(fmt(v) for v in self.res[s][t]) + "\n")
            out.write(f"mask fase {s} " + " ".join(str(m) for m in self.res[s]["mfase"]) + "\n")
            out.write(f"mask rel {s} " + " ".join(str(m) for m in self.res[s]["mrel"]) + "\n")
            v = self.valores(s)
            for t in ("rms", "d", "thd", "fund", "fasefund"):
                out.write(f"table {t} {s} " + " ".join(fmt(x) for x in v[t]) + "\n")
            out.write(f"mask fasefund {s} " + " ".join(str(m) for m in v["mfasefund"]) + "\n")
            for k in range(self.r):
                out.write(f"wave {s} {k} " + " ".join(fmt(x) for x in self.ondas[(s, k)]) + "\n")
        out.write("end\n")


def senal(p, ciclos, componentes, dc=0.0, ruido=None):
    """Samples of sum(a sin(h x + phi)) over `ciclos` cycles of the fundamental, rounded to 16-bit words.
    `componentes`: (h, amplitude, phase in degrees); h may be fractional for two-cycle arrays (h = bin / 2)."""
    x = np.arange(p) * 2 * PI * ciclos / p
    y = np.full(p, dc, dtype=float)
    for h, a, phi in componentes:
        y += a * np.sin(h * x + math.radians(phi))
    if ruido is not None:
        y += ruido
    return [int(v) for v in np.clip(np.round(y), -32768, 32767)]


def tres_fases(p, ciclos, amplitud, desfase, extra=(), dc=0.0):
    return [senal(p, ciclos, [(1, amplitud, desfase - 120 * i)] + [(h, a, phi - 120 * i * h) for h, a, phi in extra], dc)
            for i in range(3)]


def casos():
    rng = np.random.default_rng(20240601)
    ratios = (11000.0, 110.0, 500.0, 5.0, 100.0, 5.0)

    # One cycle in 64 points, every series, four records: harmonics and a DC offset, no signal on VL2 and IL3,
    # a current without fundamental, different phases from record to record.
    c = Caso("uno64", 64, 4, ratios)
    filas = {a: [] for a in range(7)}
    for k in range(4):
        v = tres_fases(64, 1, 3000, 17 + 41 * k, [(3, 240, 30 + 7 * k), (5, 150, 200), (13, 60, 75)], dc=25)
        i = tres_fases(64, 1, 1800, -13 + 29 * k, [(3, 400, 110), (7, 90, 300), (29, 45, 10)])
        if k == 1:
            v[1] = [int(x) for x in rng.integers(-7, 8, 64)]
            i[2] = [int(x) for x in rng.integers(-15, 16, 64)]
        if k == 3:
            i[1] = senal(64, 1, [(3, 500, 45), (5, 200, 0)])
        neutro = senal(64, 1, [(3, 900, 65 + 10 * k), (9, 120, 5)])
        for a, pts in enumerate(v + i + [neutro]):
            filas[a].append(pts)
    c.arrays = filas
    yield c

    # One cycle in 32 and 128 points, fewer series, and no VL1 (no alignment reference) in the 32-point file.
    c = Caso("uno32", 32, 2, (1.0, 1.0, 1.0, 1.0, 1.0, 1.0))
    c.arrays = {1: [senal(32, 1, [(1, 1000, 33), (2, 100, 80), (7, 50, 10)]) for _ in range(2)],
                3: [senal(32, 1, [(1, 700, 300 + 20 * k), (15, 70, 40)]) for k in range(2)]}
    yield c

    c = Caso("uno128", 128, 3, (20000.0, 100.0, 1000.0, 1.0, 1000.0, 1.0))
    filas = {a: [] for a in range(7)}
    for k in range(3):
        v = tres_fases(128, 1, 8000, 90 + 100 * k, [(5, 400, 15), (49, 80, 250), (50, 40, 120)])
        i = tres_fases(128, 1, 5000, 60 + 100 * k, [(3, 1500, 200), (11, 300, 10)])
        neutro = senal(128, 1, [(1, 50, 0), (3, 2000, 30)])
        for a, pts in enumerate(v + i + [neutro]):
            filas[a].append(pts)
    c.arrays = filas
    yield c

    # Two cycles in 128 points: harmonics in the even bins, an interharmonic of order 4.5 (bin 9) and one of
    # 0.5 (bin 1), which keeps its absolute magnitude.
    c = Caso("dos128", 128, 3, ratios)
    filas = {a: [] for a in range(7, 13)}
    for k in range(3):
        v = tres_fases(128, 2, 3000, 10 + 50 * k, [(3, 300, 40), (4.5, 120, 70), (0.5, 60, 20), (24, 50, 5)])
        i = tres_fases(128, 2, 2000, 200 + 50 * k, [(5, 250, 100), (7.5, 90, 300)])
        if k == 2:
            v[2] = [int(x) for x in rng.integers(-10, 11, 128)]
        for a, pts in zip(range(7, 13), v + i):
            filas[a].append(pts)
    c.arrays = filas
    yield c

    c = Caso("dos32", 32, 2, (1.0, 1.0, 1.0, 1.0, 1.0, 1.0))
    c.arrays = {7: [senal(32, 2, [(1, 900, 50 + 90 * k), (3, 90, 10), (2.5, 45, 60), (8, 30, 0)]) for k in range(2)],
                10: [senal(32, 2, [(1, 600, 80 + 90 * k), (5, 60, 200)]) for k in range(2)]}
    yield c

    # One-cycle voltages with two-cycle currents in 64 points; VL1 also has a two-cycle array, which only
    # gives points: the one-cycle family takes precedence.
    c = Caso("mixto64", 64, 2, ratios)
    filas = {}
    for k in range(2):
        v = tres_fases(64, 1, 3000, 40 + 60 * k, [(5, 200, 30)])
        i = tres_fases(64, 2, 1500, 10 + 60 * k, [(3, 200, 80), (3.5, 60, 0)])
        dos_v1 = senal(64, 2, [(1, 2500, 0)])
        for a, pts in list(zip((0, 1, 2), v)) + list(zip((10, 11, 12), i)) + [(7, dos_v1)]:
            filas.setdefault(a, []).append(pts)
    c.arrays = filas
    yield c


def estadisticas(out):
    """Histograms of three orders of L1 in four records (one empty) and the statistics worked out from them:
      hist SUB R v...    the histogram array SUB of record R (32 classes)
      width CODE R v     the class width code's value in record R
      desv v...          typical deviation of L1, record-major, 3 orders
      perc CAT v...      50 %, 95 %, 99 % value of order slot 1 (categories 58, 61, 64), one per record
      dist v...          distribution curve of order slot 2 (category 67), 32 per record
    Class widths scale by 10^-1 (the file's harmonic exponent)."""
    rng = np.random.default_rng(7)
    fmt = lambda v: repr(float(v))
    registros, clases, eh = 4, 32, -1
    hist = {}
    for i in range(3):
        for r in range(registros):
            h = np.zeros(clases) if r == 2 else rng.integers(0, 400, clases).astype(float)
            if r == 3:
                h[:] = 0
                h[5] = 1000  # a single class
            hist[(6 + i, r)] = h
            out.write(f"hist {6 + i} {r} " + " ".join(str(int(v)) for v in h) + "\n")
    anchos = {}
    for i in range(3):
        for r in range(registros):
            anchos[(1600 + i, r)] = 5 + i + r
            out.write(f"width {1600 + i} {r} {5 + i + r}\n")
    desv = []
    for r in range(registros):
        for i in range(3):
            h = hist[(6 + i, r)]
            w = anchos[(1600 + i, r)] * 10.0 ** eh
            n = h.sum()
            if n == 0:
                desv.append(SIN)
                continue
            centros = (np.arange(clases) + 1) * w
            media = np.average(centros, weights=h)
            desv.append(math.sqrt(max(np.average((centros - media) ** 2, weights=h), 0.0)))
    out.write("desv " + " ".join(fmt(v) for v in desv) + "\n")
    for cat, porcentaje in ((58, 50), (61, 95), (64, 99)):
        valores = []
        for r in range(registros):
            h = hist[(7, r)]
            w = anchos[(1601, r)] * 10.0 ** eh
            j = int(np.searchsorted(np.cumsum(h), h.sum() * porcentaje * 0.01, side="left"))
            valores.append(w * (2 * j + 1) * 0.5)
        out.write(f"perc {cat} " + " ".join(fmt(v) for v in valores) + "\n")
    dist = []
    for r in range(registros):
        h = hist[(8, r)]
        n = h.sum()
        dist += [0.0] * clases if n == 0 else list(h / n * 100)
    out.write("dist " + " ".join(fmt(v) for v in dist) + "\n")


def main():
    with open(sys.argv[2], "w") as out:
        if sys.argv[1] == "stats":
            estadisticas(out)
            return
        for c in casos():
            c.calcular()
            c.escribir(out)


if __name__ == "__main__":
    main()
