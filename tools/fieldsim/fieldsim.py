#!/usr/bin/python3
"""A portable device on a pseudo-terminal, for Fieldkit's tests and demos.

Prints the slave path (the device's serial port) on the first line of standard output, then answers "$" request
telegrams read through the pty master: "VER", and the model's own question ("RNS" XJ4, "RCA" clamp, "RSI"
Tervana), only while the line is set to the chosen speed (read from the master's terminal settings; a
pseudo-terminal keeps no parity or stop bits, so only the speed is matched). Every telegram is logged, one a
line: "<speed> <data>". Ends on SIGTERM or when the line's other side has gone for --idle seconds.

The XJ4 analyser lists the --files (names of at most 8 characters, a dot and 3) as its directory ("DIN",
"DIR%05d") and sends one on "SZC" with its padded name. The clamp recorder keeps a setup ("RSE", "WSE" between
"ISSTSYCLAMP" and "FSS"), a clock ("RCL", "WCL"), a run state ("RUN", "HOL", "RMO"), its memory file (the --file;
"DIRCLAMPMEM.STD", "TAMCLAMPMEM.STD", "CLR", "SZCCLAMPMEM.STD") and its line speed ("WRS", answered at the old
speed; the device then listens at the new one). Files go out with lrzsz's sz. Without a model's file, "SZC" of
the other models answers "ACK" and sends --file.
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


VERSION = {"xj4": "4.02", "clamp": "2.01.7", "tervana": "V1.00"}


class Send:
    """A reply, then the file at path (if any) by Zmodem."""

    def __init__(self, reply, path=None):
        self.reply = reply
        self.path = path


class Other:
    def __init__(self, args):
        self.file = args.file

    def answer(self, data):
        if data.startswith("SZC") and self.file:
            return Send("ACK", self.file)
        return None


class XJ4:
    def __init__(self, args):
        self.files = sorted(args.files, key=lambda p: os.path.basename(p).upper())

    def entry(self, path):
        name, ext = os.path.splitext(os.path.basename(path).upper())
        stamp = time.strftime("%d/%m/%y %H:%M", time.localtime(os.path.getmtime(path)))
        return "%-8s%-4s%9d%s" % (name[:8], ext[:4], os.path.getsize(path), stamp)

    def answer(self, data):
        if data == "DIN":
            return "%5d" % len(self.files)
        if data.startswith("DIR") and data[3:].isdigit():
            n = int(data[3:])
            return self.entry(self.files[n - 1]) if 1 <= n <= len(self.files) else "ERR"
        if data.startswith("SZC"):
            wanted = data[3:].replace(" ", "")
            for path in self.files:
                if os.path.basename(path).upper() == wanted:
                    return Send("ACK", path)
            return "ERR"
        return None


class Clamp:
    LIMIT = 1000

    def __init__(self, args):
        self.file = args.file
        # threshold, type, start, end, frequency, period, (unused), averages, maxima, minima, wait, twelfth
        self.setup = [0, 0, 0xFFFF, 0xFFFF, 50, 60, 0, 1, 0, 0, 0, 0]
        self.offset = 0.0  # [s] the device's clock minus the computer's
        self.running = False
        self.setup_mode = False

    def now(self):
        return time.localtime(time.time() + self.offset)

    def size(self):
        return os.path.getsize(self.file) if self.file and os.path.exists(self.file) else 0

    def answer(self, data):
        if data == "IDF":
            return "CL00004711"
        if data == "DIRCLAMPMEM.STD":
            stamp = time.strftime("%d/%m/%y %H:%M:%S", self.now())
            return "CLAMPMEM.STD" + stamp + " " + stamp
        if data == "TAMCLAMPMEM.STD":
            return "%6d%6d" % (self.size(), 65536)
        if data == "RCL":
            return time.strftime("%d/%m/%y %H:%M:%S", self.now())
        if data.startswith("WCL"):
            try:
                t = time.strptime(data[3:], "%d/%m/%y %H:%M:%S")
            except ValueError:
                return "ERR"
            self.offset = time.mktime(t) - time.time()
            return "ACK"
        if data == "RSE":
            return "".join("%04X" % v for v in self.setup)
        if data == "ISSTSYCLAMP":
            self.setup_mode = True
            return "ACK"
        if data == "FSS":
            ok = self.setup_mode
            self.setup_mode = False
            return "ACK" if ok else "ERR"
        if data.startswith("WSE"):
            text = data[3:]
            if not self.setup_mode or len(text) != 112 or not text.endswith("TSYCLAMP"):
                return "ERR"
            groups = [int(text[i:i + 4], 16) for i in range(0, 44, 4)]
            self.setup = groups[:6] + [0] + groups[7:11] + [self.setup[11]]
            return "ACK"
        if data.startswith("WRS"):
            speed = data[-5:]
            return "ACK" if self.setup_mode and speed.isdigit() and int(speed) in (9600, 19200, 38400) else "ERR"
        if data == "CLR":
            if self.file and os.path.exists(self.file):
                open(self.file, "wb").close()
            return "ACK"
        if data in ("RUN", "HOL"):
            self.running = data == "RUN"
            return "ACK"
        if data == "RMO":
            t = self.now()
            word = ((t.tm_year - 2000) << 26) | (t.tm_mon << 22) | (t.tm_mday << 17) | (t.tm_hour << 12) \
                | (t.tm_min << 6) | min(t.tm_sec, 59)
            return "%08X%04X%s%04X%s%02X" % (word, 42, "0" * 8, self.LIMIT, "0" * 44, 1 if self.running else 0)
        if data == "SZCCLAMPMEM.STD":
            return Send("ACK", self.file) if self.file else "ERR"
        return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kind", choices=sorted(QUESTION), default="clamp")
    ap.add_argument("--speed", type=int, default=9600)
    ap.add_argument("--mode", choices=["normal", "silent", "echo", "badsum", "late", "long"], default="normal")
    ap.add_argument("--file", help="what SZC sends (the clamp's CLAMPMEM.STD)")
    ap.add_argument("--files", nargs="*", default=[], help="the XJ4 analyser's recordings")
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
    device = {"xj4": XJ4, "clamp": Clamp}.get(args.kind, Other)(args)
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
                reply = frame(VERSION[args.kind])
            elif data == QUESTION[args.kind]:
                reply = frame("ACK")
                if args.mode == "badsum":
                    reply = reply[:-2] + bytes([reply[-2] ^ 1]) + b"\n"
            else:
                answer = device.answer(data)
                if answer is None:
                    continue
                if isinstance(answer, Send):
                    os.write(master, frame(answer.reply))
                    if answer.path:
                        time.sleep(0.2)
                        subprocess.run(["sz", "-q", answer.path], stdin=master, stdout=master,
                                       stderr=subprocess.DEVNULL)
                    continue
                reply = frame(answer)
                if data.startswith("WRS") and answer == "ACK":
                    os.write(master, reply)
                    args.speed = int(data[-5:])
                    continue
            if args.mode == "late":
                time.sleep(1.5)
            if args.mode == "long":
                reply = b"$" + b"A" * 298 + b"\n"
            os.write(master, reply)


if __name__ == "__main__":
    main()
