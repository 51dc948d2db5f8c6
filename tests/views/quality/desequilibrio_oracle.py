#!/usr/bin/env python3
"""The unbalance compliance of a study of one period, worked out on its own.

argv[1]: the limit [%]; argv[2]: the share required [%]; then one series per argument, its values joined by ','
(-9999.9 no data). Prints per series "SHARE VERDICT": the share of the records with data at or below the limit,
with one decimal, and "Yes" when it reaches the share required, else "No".
"""
import sys

limit, required = float(sys.argv[1]), float(sys.argv[2])
for arg in sys.argv[3:]:
    values = [float(x) for x in arg.split(",") if float(x) != -9999.9]
    share = 100.0 * sum(1 for v in values if v <= limit) / len(values)
    print("%.1f %s" % (share, "Yes" if share >= required else "No"))
