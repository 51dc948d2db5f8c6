#!/usr/bin/python3
"""Fails on an include that goes against the folders' layering (HACKING.md, "Layering").

Usage: check_layers.py SOURCE_DIR

Each folder may include its own files and those of the folders listed for it; a file belongs to the longest
folder that names it. The known exceptions are listed by file, each with the move that removes it: a listed
include that is gone fails too, so that its line leaves this list with it.
"""
import os
import re
import sys

FRAMEWORK = ["framework/monitors", "framework/driver", "framework/values", "platform"]
VIEWER_UNITS = ["framework/viewers/Lensbase", "framework/viewers/glyphs"]
# Dialmark links no deliverable of the suite: its folders use one another and the platform only.
COMMS_BASE = ["comms/shell", "platform"]

ALLOWED = {
    "platform": [],
    "framework/values": ["platform"],
    "framework/driver": ["framework/values", "platform"],
    "framework/monitors": ["framework/driver", "framework/values", "platform"],
    # The viewer plug-ins share Lensbase and the glyphs; none includes another plug-in's folder.
    "framework/viewers/Lensbase": FRAMEWORK + ["framework/viewers/glyphs"],
    "framework/viewers/glyphs": FRAMEWORK,
    "framework/viewers": FRAMEWORK + VIEWER_UNITS,
    # Varlens shares the file list of the view units.
    "framework/viewers/Varlens": FRAMEWORK + VIEWER_UNITS + ["views/shared/CListasFicheros.h"],
    "drivers/common": FRAMEWORK,
    "drivers/std": ["drivers/common"] + FRAMEWORK,
    "drivers/analyser": ["drivers/common"] + FRAMEWORK,
    "views/shared": FRAMEWORK,
    # A view plug-in uses the shared view units, never a sibling's folder.
    "views": ["views/shared"] + FRAMEWORK,
    "main": FRAMEWORK,
    "portables": FRAMEWORK,
    "comms/shell": ["platform"],
    "comms/convert": COMMS_BASE,
    "comms/devices": ["comms/convert"] + COMMS_BASE,
    "comms/setup": ["comms/devices", "comms/convert"] + COMMS_BASE,
    "comms/monitor": ["comms/devices", "comms/setup", "comms/convert"] + COMMS_BASE,
    "comms/shell/app": ["comms"] + ["platform"],
    # The tools sit above every deliverable, but are not built from the tests; the demo drives the pilot.
    "tools": ["tools/support", "tools/recordings", "platform", "framework", "drivers", "views", "main", "portables",
              "comms"],
    "tools/support": ["platform"],
    # The recording writers state files from the formats' byte layouts alone, sharing no code with the readers.
    "tools/recordings": [],
    "tools/demo": ["tools/pilot", "tools/support", "platform", "framework", "drivers", "views", "main", "portables",
                   "comms"],
}

# (folder or file, the folder or file it includes, what removes it). Each is a fault still to mend, not a rule;
# a pair that no file uses any more fails, so that it leaves this list with its last include.
EXCEPTIONS = [
]

SOURCE_FOLDERS = ["platform", "framework", "drivers", "views", "main", "portables", "comms", "tools"]
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    best = None
    for unit in ALLOWED:
        if (path == unit or path.startswith(unit + "/")) and (best is None or len(unit) > len(best)):
            best = unit
    return best


# Folders whose every sub-folder is one plug-in or one tool: each may include its own files, not a sibling's.
CONTAINERS = ["framework/viewers", "views", "tools"]


def own_folder(path, unit):
    rest = path[len(unit) + 1:].split("/")
    return unit + "/" + rest[0] if unit in CONTAINERS and len(rest) > 1 else unit


def under(path, prefix):
    return path == prefix or path.startswith(prefix + "/")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    faults, used = [], set()
    for top in SOURCE_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SUFFIXES):
                    continue
                full = os.path.join(dirpath, name)
                path = os.path.relpath(full, root).replace(os.sep, "/")
                unit = folder_of(path)
                if unit is None:
                    continue
                own = own_folder(path, unit)
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if "/" not in target or not os.path.exists(os.path.join(root, target)):
                        continue  # a header of the same folder or of a library outside the tree
                    if under(target, own) or any(under(target, a) for a in ALLOWED[unit]):
                        continue
                    known = [e for e in EXCEPTIONS if under(path, e[0]) and under(target, e[1])]
                    if known:
                        used.update(known)
                        continue
                    faults.append(f"{path}: #include \"{target}\" goes against the layering of {unit}")
    for e in EXCEPTIONS:
        if e not in used:
            faults.append(f"{e[0]} no longer includes {e[1]}: remove its known exception ({e[2]})")
    for f in faults:
        print(f)
    print(f"{len(faults)} layering fault(s); {len(used)} known exception(s) still open")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
