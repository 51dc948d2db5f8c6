"""The numpy peer of the STD load: the same records read, checked and one value scaled into a series.

Arguments: path, header size, record size, time offset, value offset, value format (numpy, e.g. '>u2'), scale,
runs. Prints the best run's time [ms] and the kept record count.
"""
import sys
import time

import numpy as np

K_TIEMPO_MINIMO = 1  # a time word of 0 marks an empty record


def run(path, header, size, t_off, v_off, v_fmt, scale):
    dtype = np.dtype({"names": ["t", "v", "c"], "formats": [">u4", v_fmt, "u1"],
                      "offsets": [t_off, v_off, size - 1], "itemsize": size})
    rec = np.fromfile(path, dtype=dtype, offset=header)
    raw = rec.view(np.uint8).reshape(-1, size)
    # The check byte is the complement of the sum of the bytes before it.
    suma = (~raw[:, :size - 1].sum(axis=1, dtype=np.uint32)).astype(np.uint8)
    ok = (suma == rec["c"]) & (rec["t"] >= K_TIEMPO_MINIMO)
    series = rec["v"][ok].astype(np.float64) * scale
    return series


def main():
    path, header, size, t_off, v_off, v_fmt, scale, runs = sys.argv[1:9]
    header, size, t_off, v_off, runs = int(header), int(size), int(t_off), int(v_off), int(runs)
    best = None
    kept = 0
    for _ in range(runs):
        start = time.perf_counter()
        series = run(path, header, size, t_off, v_off, v_fmt, float(scale))
        took = (time.perf_counter() - start) * 1000
        kept = len(series)
        best = took if best is None else min(best, took)
    print(f"{best:.3f} {kept}")


if __name__ == "__main__":
    main()
