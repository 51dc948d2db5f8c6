# The Plt of each record of a Pst series, cbrt(mean(Pst^3)) over the N records that end there (IEC 61000-4-15):
# plt_oraculo.py PST N prints one line a record, "?" for the first N - 1.
import sys

import numpy as np

pst = np.loadtxt(sys.argv[1])
n = int(sys.argv[2])
for k in range(len(pst)):
    print("?" if k < n - 1 else repr(float(np.cbrt(np.mean(pst[k - n + 1 : k + 1] ** 3)))))
