"""The numpy peer of the STD harmonic analysis: every table and per-record value of every wave-form series of the
same records, with numpy.fft, in blocks of records: each block's tables are worked out whole and let go, the
per-record values of every block kept, as the project keeps them (the whole file at once would hold every table,
about 3.5 GB for 100 000 records).

Arguments: path, header size, record size, points per array, the arrays' byte offsets (comma list: the seven
series, or a voltage and its current), their point scales (comma list, transformer ratio included), runs, records
per block (0: the whole file at once). Prints the best run's time [ms], the peak resident size above the start of
the best run [MB] and the record count.
"""
import sys
import time

import numpy as np

K_UMBRAL = 0.001
K_RAIZ_DOS = 1.414213


def resident_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return -1


def reset_peak():
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    return resident_kb("VmRSS:")


def angle_deg(spectrum):
    return np.mod(np.degrees(np.arctan2(spectrum.real, -spectrum.imag)), 360.0)


def analyse(raw, points, offsets, scales):
    n = {128: 51, 64: 31, 32: 17}[points]
    # (records, series, points) in float64, scaled.
    words = np.stack([raw[:, o:o + 2 * points].view(">i2") for o in offsets], axis=1)
    x = words.astype(np.float64) * np.asarray(scales)[None, :, None]
    rms = np.sqrt((x * x).mean(axis=2))
    spectrum = np.fft.rfft(x, axis=2)[:, :, :n]
    magnitudes = np.abs(spectrum)
    magnitudes[:, :, 0] /= points
    magnitudes[:, :, 1:] /= points / 2
    magnitudes[:, :, 1:][magnitudes[:, :, 1:] < K_UMBRAL] = 0
    f1 = magnitudes[:, :, 1]
    s = (magnitudes[:, :, 2:] ** 2).sum(axis=2)
    total = f1 * f1 + s
    d = np.where(total == 0, 100.0, np.sqrt(s / np.where(total == 0, 1, total)) * 100)
    rest = 10000 - d * d
    thd = np.where(rest <= 0, 1000.0, np.minimum(np.sqrt(d * d * 10000 / np.where(rest <= 0, 1, rest)), 1000.0))
    fundamental = f1 / K_RAIZ_DOS
    percent = magnitudes * 100 / np.where(f1 == 0, 1, f1)[:, :, None]
    percent[:, :, 1] = 100
    phases = angle_deg(spectrum)
    fundamental_phase = phases[:, :, 1]
    orders = np.arange(n)
    phases[:, :, 2:] = np.mod(phases[:, :, 2:] - orders[None, None, 2:] * fundamental_phase[:, :, None], 360.0)
    reference = fundamental_phase[:, 0]
    aligned = phases.copy()
    aligned[:, :, 2:] = np.mod(aligned[:, :, 2:] - reference[:, None, None], 360.0)
    aligned_fundamental = np.mod(fundamental_phase - reference[:, None], 360.0)
    if len(offsets) == 2:
        # A voltage and its current, as a page of order labels reads them.
        referred = np.stack([fundamental_phase[:, 0], fundamental_phase[:, 0] - fundamental_phase[:, 1]], axis=1)
    else:
        referred = np.concatenate([fundamental_phase[:, :3], fundamental_phase[:, :3] - fundamental_phase[:, 3:6],
                                   fundamental_phase[:, 6:]], axis=1)
    relative = phases.copy()
    relative[:, :, 2:] = np.mod(relative[:, :, 2:] - orders[None, None, 2:] * referred[:, :, None], 360.0)
    interharmonics = np.zeros_like(percent)
    return rms, d, thd, fundamental, aligned_fundamental, percent, interharmonics, aligned, relative


def analyse_blocks(raw, points, offsets, scales, block):
    if block <= 0:
        return analyse(raw, points, offsets, scales)
    kept = [[] for _ in range(5)]
    for start in range(0, raw.shape[0], block):
        tables = analyse(raw[start:start + block], points, offsets, scales)
        for k in range(5):  # rms, d, thd, fundamental, fundamental phase
            kept[k].append(tables[k])
        del tables
    return [np.concatenate(k) for k in kept]


def main():
    path, header, size, points, offsets, scales, runs, block = sys.argv[1:9]
    header, size, points, runs, block = int(header), int(size), int(points), int(runs), int(block)
    offsets = [int(o) for o in offsets.split(",")]
    scales = [float(s) for s in scales.split(",")]
    raw = np.fromfile(path, dtype=np.uint8, offset=header)
    raw = raw[:len(raw) // size * size].reshape(-1, size)
    best = None
    peak = 0.0
    for _ in range(runs):
        base = reset_peak()
        start = time.perf_counter()
        tables = analyse_blocks(raw, points, offsets, scales, block)
        took = (time.perf_counter() - start) * 1000
        run_peak = (resident_kb("VmHWM:") - base) / 1024
        del tables
        if best is None or took < best:
            best, peak = took, run_peak
    print(f"{best:.3f} {peak:.1f} {raw.shape[0]}")


if __name__ == "__main__":
    main()
