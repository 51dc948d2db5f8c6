#!/usr/bin/python3
"""A portable device on a pseudo-terminal, for Fieldkit's tests and demos.

Prints the slave path (the device's serial port) on the first line of standard output, then answers "$" request
telegrams read through the pty master: "VER", and the model's own question ("RNS" XJ4, "RCA" clamp, "RSI"
Tervana), only while the line is set to the chosen speed (read from the master's terminal settings; a
pseudo-terminal keeps no parity or stop bits, so only the speed is matched). "SZC" answers "ACK" and sends the
--file with lrzsz's sz on the line. Every telegram is logged, one a line: "<speed> <data>". Ends on SIGTERM or
when the line's other side has gone for --idle seconds.
"""
import argparse
import os
import pty
import select
import signal
import subprocess
import sys
import termios
import time
import tty

SPEEDS = {termios.B9600: 9600, termios.B19200: 19200, termios.B38400: 38400}
QUESTION = {"xj4": "RNS", "clamp": "RCA", "tervana": "RSI"}


def frame(data):
    text = "$00" + data
    s = sum(text.encode("latin-1")) & 0xFF
    return (text + "%02X\n" % s).encode("latin-1")


def line_speed(fd):
    attrs = termios.tcgetattr(fd)
    return SPEEDS.get(attrs[5], 0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kind", choices=sorted(QUESTION), default="clamp")
    ap.add_argument("--speed", type=int, default=9600)
    ap.add_argument("--mode", choices=["normal", "silent", "echo", "badsum", "late", "long"], default="normal")
    ap.add_argument("--file", help="what SZC sends")
    ap.add_argument("--log", help="the telegram log")
    ap.add_argument("--idle", type=float, default=120.0)
    args = ap.parse_args()

    master, slave = pty.openpty()
    tty.setraw(slave)
    path = os.ttyname(slave)
    os.close(slave)  # reopened by the program under test; the master sees its settings
    sys.stdout.write(path + "\n")
    sys.stdout.flush()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    log = open(args.log, "a", buffering=1) if args.log else None
    pending = b""
    last = time.monotonic()
    while time.monotonic() - last < args.idle:
        ready, _, _ = select.select([master], [], [], 0.2)
        if not ready:
            continue
        try:
            chunk = os.read(master, 4096)
        except OSError:  # no slave open at the moment
            time.sleep(0.05)
            continue
        last = time.monotonic()
        if args.mode == "echo":
            os.write(master, chunk)
            continue
        pending += chunk
        while b"\n" in pending:
            raw, pending = pending.split(b"\n", 1)
            start = raw.rfind(b"$")
            if start < 0 or len(raw) - start < 5:
                continue
            text = raw[start:].decode("latin-1")
            if (sum(text[:-2].encode("latin-1")) & 0xFF) != int(text[-2:], 16):
                continue
            speed = line_speed(master)
            data = text[3:-2]
            if log:
                log.write("%d %s\n" % (speed, data))
            if speed != args.speed or args.mode == "silent":
                continue
            if data == "VER":
                reply = frame("V1.00")
            elif data == QUESTION[args.kind]:
                reply = frame("ACK")
                if args.mode == "badsum":
                    reply = reply[:-2] + bytes([reply[-2] ^ 1]) + b"\n"
            elif data == "SZC" and args.file:
                os.write(master, frame("ACK"))
                time.sleep(0.2)
                subprocess.run(["sz", "-q", args.file], stdin=master, stdout=master, stderr=subprocess.DEVNULL)
                continue
            else:
                continue
            if args.mode == "late":
                time.sleep(1.5)
            if args.mode == "long":
                reply = b"$" + b"A" * 298 + b"\n"
            os.write(master, reply)


if __name__ == "__main__":
    main()
