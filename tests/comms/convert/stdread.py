#!/usr/bin/python3
"""An independent reader of the STD and EVE data files, written from their byte tables.

stdread.py std FILE   prints the header and every record of an STD-layout file
stdread.py eve FILE   prints the header and every record of an EVE file (version 0)

A block whose bytes do not add up to 0xFF is reported as "bad"; the exit status is 1 when any is.
"""
import struct
import sys

WIDTH = {0: 4, 1: 4, 2: 1, 3: 1, 4: 2, 5: 2, 6: 4, 7: 8, 8: 8}
FORMAT = {0: ">i", 1: ">I", 2: ">b", 3: ">B", 4: ">h", 5: ">H"}


def width(d):
    t = d >> 12
    if t in (14, 15):
        return 1 << ((d >> 8) & 0xF)
    return WIDTH.get(t, 0)


def good(block):
    return sum(block) % 256 == 0xFF


def when(word, base):
    return "%04d-%02d-%02d %02d:%02d:%02d" % (base + (word >> 26), (word >> 22) & 0xF, (word >> 17) & 0x1F,
                                             (word >> 12) & 0x1F, (word >> 6) & 0x3F, word & 0x3F)


def read_std(data):
    bad = False
    version, h, r, n = struct.unpack_from(">HHHH", data, 16)
    consts = struct.unpack_from(">%dH" % n, data, 24)
    (m,) = struct.unpack_from(">H", data, 24 + 2 * n)
    variables = struct.unpack_from(">%dH" % m, data, 26 + 2 * n)
    pos = 26 + 2 * (n + m)
    values = []
    for d in consts:
        values.append(struct.unpack_from(FORMAT[d >> 12], data, pos)[0])
        pos += width(d)
    base = 2000
    for d, v in zip(consts, values):
        if d & 0xFFF == 300:
            base = v if v >= 1900 else 1900 + v
    print("header H %d R %d version %d ok %s" % (h, r, version, good(data[:h])))
    print("constants " + " ".join("%d:%d" % (d & 0xFFF, v) for d, v in zip(consts, values)))
    print("variables " + " ".join("%d/%d" % (d & 0xFFF, d >> 12) for d in variables))
    bad = not good(data[:h])
    for i in range((len(data) - h) // r):
        rec = data[h + i * r:h + (i + 1) * r]
        pos, out = 0, []
        for d in variables:
            v = struct.unpack_from(FORMAT[d >> 12], rec, pos)[0]
            out.append(when(v, base) if d & 0xFFF == 313 else str(v))
            pos += width(d)
        ok = good(rec)
        bad = bad or not ok
        print("record %d %s%s" % (i, " | ".join(out), "" if ok else " bad"))
    return bad


def read_eve(data):
    name = data[16:28].rstrip(b"\0 ").decode("ascii")
    version, base = struct.unpack_from(">HH", data, 28)
    print("header name %s version %d base %d ok %s" % (name, version, base, good(data[:34])))
    bad = not good(data[:34])
    for i in range((len(data) - 34) // 6):
        rec = data[34 + 6 * i:40 + 6 * i]
        (word,) = struct.unpack_from(">I", rec, 0)
        ok = good(rec)
        bad = bad or not ok
        print("event %d %s code %d%s" % (i, when(word, 1900 + base if base < 100 else base), rec[4],
                                         "" if ok else " bad"))
    return bad


if __name__ == "__main__":
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    sys.exit(1 if (read_eve if sys.argv[1] == "eve" else read_std)(data) else 0)
