"""Reads a DBF table with Debian's python3-dbf: prints its fields, then one line per record."""
import sys

import dbf

t = dbf.Table(sys.argv[1])
t.open()
print("fields", ";".join(t.structure()))
for r in t:
    print("record", ";".join(str(v).strip() for v in r))
t.close()
