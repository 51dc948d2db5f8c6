#!/usr/bin/env python3
"""The events a quick text export of an event file must list, worked out on their own.

argv[1]: the hysteresis [ms]; then one event per argument "START_MS,DURATION_MS,PHASE,KIND,EXTREME" (kind S, H
or I; extreme in % of the rated voltage). Events of one phase and family (overvoltages; sags and interruptions)
merge while the next starts no later than the merged end plus the hysteresis, and a merge ends at the later
end. In the three-phase view events of all phases that overlap are one event; an interruption counts as one only
when all three phases are interrupted together, otherwise it is a dip with its residual voltage.

Output, one event per line in time order: "START_MS DURATION_MS KIND EXTREME".
"""
import sys

hysteresis = int(sys.argv[1])
events = []
for a in sys.argv[2:]:
    s, d, p, k, x = a.split(",")
    events.append({"start": int(s), "end": int(s) + int(d), "phase": int(p), "kind": k, "extreme": float(x)})
events.sort(key=lambda e: (e["start"], e["phase"]))

compacted = []
open_ = {}
for e in events:
    key = (e["phase"], e["kind"] == "S")
    a = open_.get(key)
    if a is not None and e["start"] <= a["end"] + hysteresis:
        a["end"] = max(a["end"], e["end"])
        a["kinds"].add(e["kind"])
        a["extreme"] = max(a["extreme"], e["extreme"]) if e["kind"] == "S" else min(a["extreme"], e["extreme"])
        continue
    if a is not None:
        compacted.append(a)
    open_[key] = dict(e, kinds={e["kind"]})
compacted.extend(open_.values())
compacted.sort(key=lambda e: (e["start"], e["phase"]))

result = []
for swell in (True, False):
    group = None
    for e in (c for c in compacted if (c["kind"] == "S") == swell):
        if group is not None and e["start"] < group["end"]:
            group["end"] = max(group["end"], e["end"])
            group["phases"].add(e["phase"])
            group["members"].append(e)
            continue
        if group is not None:
            result.append(group)
        group = {"start": e["start"], "end": e["end"], "phases": {e["phase"]}, "members": [e]}
    if group is not None:
        result.append(group)

for g in sorted(result, key=lambda g: g["start"]):
    kinds = set().union(*(m["kinds"] for m in g["members"]))
    if "S" in kinds:
        kind, extreme = "S", max(m["extreme"] for m in g["members"])
    else:
        kind = "I" if kinds == {"I"} and len(g["phases"]) == 3 else "H"
        extreme = min(m["extreme"] for m in g["members"])
    print(g["start"], g["end"] - g["start"], kind, "%.1f" % extreme)
