"""Where the arrow tips of a phasor diagram fall, from a record's RFA fields: magnitudes and angles as the
analyser reports them (mantissas and decimal exponents), the diagram's full scale and its image size.

usage: phasor_tips.py WIDTH HEIGHT FULLSCALE F150 ... F163 -> per arrow "x y" of the point 97 % along it,
voltages V1-V3 (scaled by their largest magnitude) then currents I1-I3 (scaled by FULLSCALE).
"""
import sys

import numpy as np

w, h, full = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
f = np.array([float(x) for x in sys.argv[4:18]])
volts = f[0:3] * 10.0 ** int(f[3])
amps = f[4:7] * 10.0 ** int(f[7])
ea = 10.0 ** int(f[13])
v_deg = np.array([0.0, -f[8] * ea, -f[9] * ea])
i_deg = v_deg - f[10:13] * ea
side = min(w - 16, h - 16)
cx = 8 + (w - 16 - side) // 2 + side / 2.0
cy = 8 + (h - 16 - side) // 2 + side / 2.0
radius = (side - side * 0.2 * 0.5) * 0.5
for mags, deg, scale in ((volts, v_deg, np.max(np.abs(volts))), (amps, i_deg, full)):
    a = np.deg2rad(deg)
    length = radius * mags / scale * 0.97
    for x, y in zip(cx + np.cos(a) * length, cy - np.sin(a) * length):
        print(int(np.floor(x)), int(np.floor(y)))
