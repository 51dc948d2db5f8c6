"""The numpy peer of the quality summary: for each phase voltage of the same records, hour by hour, the share of
the accepted values (neither the no-data mark nor NaN, inside the range) within the band, its verdict against the
required share, and the failing hours of each phase.

Arguments: path (records as little-endian int64 seconds since 1970 of the interval start, then one float64 per
phase), phases, lower and upper band limits [V], lower and upper range limits [V], required share [%], no-data
mark, runs. Prints the median run's time [ms], the failing hours and the hours with data, summed over the phases.
"""
import sys
import time

import numpy as np


def summary(t, x, lo, hi, lo_range, hi_range, required, no_data):
    hours = t // 3600
    starts = np.flatnonzero(np.r_[True, hours[1:] != hours[:-1]])
    failing = with_data = 0
    for phase in range(x.shape[1]):
        v = x[:, phase]
        accepted = (v != no_data) & ~np.isnan(v) & (v >= lo_range) & (v <= hi_range)
        within = accepted & (v >= lo) & (v <= hi)
        count = np.add.reduceat(accepted.astype(np.int64), starts)
        inside = np.add.reduceat(within.astype(np.int64), starts)
        judged = count > 0
        share = inside[judged] / count[judged] * 100.0
        failing += int(np.count_nonzero(share < required))
        with_data += int(np.count_nonzero(judged))
    return failing, with_data


def main():
    path = sys.argv[1]
    phases = int(sys.argv[2])
    lo, hi, lo_range, hi_range, required, no_data = map(float, sys.argv[3:9])
    runs = int(sys.argv[9])
    raw = np.fromfile(path, dtype=np.dtype([("t", "<i8"), ("x", "<f8", (phases,))]))
    t = np.ascontiguousarray(raw["t"])
    x = np.ascontiguousarray(raw["x"])
    times = []
    result = (0, 0)
    for _ in range(runs):
        start = time.perf_counter()
        result = summary(t, x, lo, hi, lo_range, hi_range, required, no_data)
        times.append((time.perf_counter() - start) * 1e3)
    times.sort()
    print(f"{times[len(times) // 2]:.3f} {result[0]} {result[1]}")


if __name__ == "__main__":
    main()
