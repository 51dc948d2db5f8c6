#!/usr/bin/env python3
"""What Rekord must answer for recordings of the sample generator, worked out from the generator's options alone.

  armonicos N R   the Harmonics page of a recording with harmonic codes of orders 2..N and wave forms, R records:
                  "ordenes A B ..." (the orders of one record) and "rangos a b a b ..." (first and last position of
                  each record's orders in the series)
  evento NIVEL V  an event file whose rated voltage is V (x 32 as the reference) and an event at NIVEL p.u.:
                  "porcentaje P" (the exact percentage, as a double) and "itic dentro|fuera" (110 % inclusive)
"""
import sys
from fractions import Fraction

if sys.argv[1] == "armonicos":
    n, r = int(sys.argv[2]), int(sys.argv[3])
    orders = list(range(2, n + 1))
    print("ordenes", " ".join(str(o) for o in orders))
    m = len(orders)
    print("rangos", " ".join("%d %d" % (k * m, k * m + m - 1) for k in range(r)))
elif sys.argv[1] == "evento":
    nivel, v = Fraction(sys.argv[2]), int(sys.argv[3])
    referencia = v * 32
    medido = round(nivel * referencia)
    p = Fraction(medido * 100, referencia)
    print("porcentaje", repr(float(p)))
    print("itic", "dentro" if p <= 110 else "fuera")
