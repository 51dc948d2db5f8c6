#!/usr/bin/env python3
"""Writes Zmodem seeds into the folder given: what lrzsz's sz says to rz and rz to sz while one small file
crosses between them, each direction as a file of its own."""
import os
import select
import subprocess
import sys
import tempfile


def capture(folder, payload, name):
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, name)
        with open(src, "wb") as f:
            f.write(payload)
        dst = os.path.join(work, "in")
        os.mkdir(dst)
        sz = subprocess.Popen(["sz", "-q", src], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        rz = subprocess.Popen(["rz", "-q", "-y"], cwd=dst, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        said = {sz.stdout.fileno(): bytearray(), rz.stdout.fileno(): bytearray()}
        to = {sz.stdout.fileno(): rz.stdin, rz.stdout.fileno(): sz.stdin}
        open_fds = set(said)
        while open_fds:
            ready, _, _ = select.select(list(open_fds), [], [], 10)
            if not ready:
                break
            for fd in ready:
                data = os.read(fd, 65536)
                if not data:
                    open_fds.discard(fd)
                    continue
                said[fd] += data
                try:
                    to[fd].write(data)
                    to[fd].flush()
                except BrokenPipeError:
                    pass
        for p in (sz, rz):
            try:
                p.kill()
            except ProcessLookupError:
                pass
            p.wait()
        base = os.path.join(folder, name)
        with open(base + ".sz", "wb") as f:
            f.write(said[sz.stdout.fileno()])
        with open(base + ".rz", "wb") as f:
            f.write(said[rz.stdout.fileno()])


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    capture(folder, b"Fluxara\r\n" * 3, "small.txt")
    capture(folder, bytes(range(256)) * 5, "binary.bin")


if __name__ == "__main__":
    main()
