# Reads an export file back with Python's csv module: one line per row, the fields joined by '|' (the file's
# Windows-1252 bytes shown as UTF-8). "semanas FROM TO" prints the ISO week of every Monday of those years.
import csv
import datetime
import io
import sys

if sys.argv[1] == "semanas":
    d = datetime.date(int(sys.argv[2]), 1, 1)
    while d.weekday() != 0:
        d += datetime.timedelta(days=1)
    while d.year <= int(sys.argv[3]):
        print(d.year, d.month, d.day, d.isocalendar()[1])
        d += datetime.timedelta(days=7)
    sys.exit(0)

with open(sys.argv[1], "rb") as f:
    texto = f.read().decode("cp1252")
for fila in csv.reader(io.StringIO(texto, newline=""), delimiter=sys.argv[2]):
    print("|".join(fila))
