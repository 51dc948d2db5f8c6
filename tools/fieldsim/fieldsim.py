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
speed; the device then listens at the new one). The Tervana recorder keeps its parameter block, campaigns,
variables and clock, answers its live values, sends --file as TERVANA.STD and --pof as TERVANA.POF on "SZC" and
"SZP" (the range is not applied), refuses setup mode while --run is not 0, and takes a "WRS" speed once "FSS" is
answered. Files go out with lrzsz's sz. Without a model's file, "SZC" of
the other models answers "ACK" and sends --file. With --cut N the first file sent breaks off after N bytes of sz's
stream (sz is ended, "cut N" is logged, and what the receiver says next is left unanswered); later files go whole. Telegrams
beginning with one of the --mute words are logged and left unanswered (a device that falls silent on them).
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


def clock_answer(device, data):
    """"RCL" and "WCL" of a device that keeps its clock as an offset [s] from the computer's."""
    if data == "RCL":
        return time.strftime("%d/%m/%y %H:%M:%S", time.localtime(time.time() + device.offset))
    try:
        t = time.strptime(data[3:], "%d/%m/%y %H:%M:%S")
    except ValueError:
        return "ERR"
    device.offset = time.mktime(t) - time.time()
    return "ACK"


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
        # The name each file is listed under: its own, or the one --listed gives it (a hostile device's choice).
        named = dict(item.split("=", 1) for item in args.listed)
        self.listed = {path: named.get(path, os.path.basename(path).upper()) for path in args.files}
        self.files = sorted(args.files, key=lambda p: self.listed[p])
        self.count = args.count  # what "DIN" says; entries past the files are answered "ERR"

    def entry(self, path):
        name, ext = os.path.splitext(self.listed[path])
        stamp = time.strftime("%d/%m/%y %H:%M", time.localtime(os.path.getmtime(path)))
        return "%-8s%-4s%9d%s" % (name[:8], ext[:4], os.path.getsize(path), stamp)

    def answer(self, data):
        if data == "DIN":
            return "%5d" % (len(self.files) if self.count is None else self.count)
        if data.startswith("DIR") and data[3:].isdigit():
            n = int(data[3:])
            return self.entry(self.files[n - 1]) if 1 <= n <= len(self.files) else "ERR"
        if data.startswith("SZC"):
            wanted = data[3:].replace(" ", "")
            for path in self.files:
                if self.listed[path].replace(" ", "") == wanted:
                    return Send("ACK", path)
            return "ERR"
        return None


class Clamp:
    LIMIT = 1000

    def __init__(self, args):
        self.file = args.file
        # threshold, type, start, end, frequency, period, (unused), averages, maxima, minima, wait, twelfth
        self.setup = [0, 0, 0xFFFF, 0xFFFF, 50, 60, 0, 1, 0, 0, 0, 0]
        if args.setup:
            self.setup = [int(args.setup[i:i + 4], 16) for i in range(0, 48, 4)]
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
        if data == "RCL" or data.startswith("WCL"):
            return clock_answer(self, data)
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


class Tervana:
    """The recorder's parameter block, clock, campaigns, variables, files and live values; setup writes only
    between "ISS" and "FSS". A "WRS" takes effect once setup mode is left."""

    def __init__(self, args):
        self.files = {"TERVANA.STD": args.file, "TERVANA.POF": args.pof}
        self.run = args.run
        self.block = {"RVN": "%04X" % 2200, "RHN": "%04X" % 500, "RPA": "%04d" % 100, "RCV": "0001", "RCI": "0002",
                      "RCH": "0003", "RTR": "%04X" % 900, "RDS": "0000", "RUV": "000A", "RUQ": "0032",
                      "RUU": "0014", "RNC": "0003"}
        self.campaigns = ["C%d" % n + " " * 30 for n in range(10)]
        self.trigger = "01/02/24 09:00:00 02/02/24 10:00:00"
        self.selection = "1" + "0" * 44 + "1"
        self.offset = 0.0
        self.setup_mode = False
        self.next_speed = None
        self.previous = ""
        self.live = {"RVI": "0898", "RII": "000003E8", "WAI": "FFFFFF9C", "WRI": "00000010", "WPI": "00000011",
                     "CFI": "0062", "RHI": "01F4", "RFI": "0005", "RDI": "0012", "RVQ": "03E8", "RUS": "00000002",
                     "RUI": "00000001"}

    def question(self):
        """The answer to "RSI": the run state."""
        return "%d" % self.run

    def size(self, name):
        path = self.files.get(name)
        return os.path.getsize(path) if path and os.path.exists(path) else 0

    def answer(self, data):
        reply = self.reply(data)
        self.previous = data
        return reply

    def reply(self, data):
        if data == "IDF":
            return "TV00000042"
        if data in self.block:
            return self.block[data]
        if data in self.live:
            return self.live[data]
        if data.startswith("RLC") and data[3:].isdigit() and int(data[3:]) < 10:
            return self.campaigns[int(data[3:])]
        if data == "RTT":
            return self.trigger
        if data == "RCL" or data.startswith("WCL"):
            return clock_answer(self, data)
        if data == "ISS":
            self.setup_mode = self.run == 0
            return "ACK" if self.setup_mode else "ERR"
        if data == "FSS":
            ok = self.setup_mode
            self.setup_mode = False
            return Send("ACK") if ok else "ERR"
        if data.startswith("W") and data[:3] in ("WVN", "WHN", "WPA", "WCV", "WCI", "WCH", "WTR", "WDS", "WUV",
                                                 "WUQ", "WUU", "WNC"):
            if not self.setup_mode or len(data) != 7:
                return "ERR"
            self.block["R" + data[1:3]] = data[3:]
            return "ACK"
        if data.startswith("WLC") and len(data) >= 4 and data[3].isdigit():
            if not self.setup_mode:
                return "ERR"
            # Right after "WNC" (the setup) the slot has four digits; from the campaigns dialog one.
            wide = self.previous.startswith("WNC") and data[3:7].isdigit()
            n, text = (int(data[3:7]), data[7:]) if wide else (int(data[3]), data[4:])
            self.campaigns[n % 10] = (text + " " * 32)[:32]
            return "ACK"
        if data.startswith("WTT"):
            if not self.setup_mode or len(data) != 38:
                return "ERR"
            self.trigger = data[3:]
            return "ACK"
        if data.startswith("RSC"):
            return self.selection
        if data.startswith("WSC"):
            if not self.setup_mode or len(data) != 49:
                return "ERR"
            self.selection = data[3:]
            return "ACK"
        if data.startswith("WRS"):
            speed = data[-5:]
            if not self.setup_mode or not speed.isdigit() or int(speed) not in (9600, 19200, 38400):
                return "ERR"
            self.next_speed = int(speed)
            return "ACK"
        if data.startswith("TAM") and data[3:] in self.files:
            return "%06d%06d" % (self.size(data[3:]), 999999)
        if data in ("CL0", "CL1"):
            path = self.files["TERVANA.STD" if data == "CL0" else "TERVANA.POF"]
            if path and os.path.exists(path):
                open(path, "wb").close()
            return "ACK"
        if data[:3] in ("SZC", "SZP"):
            path = self.files.get(data[3:14])
            return Send("ACK", path) if path else "ERR"
        return None


def send_file(master, path, cut=None, log=None):
    """Sends path with sz, relaying what the line brings to sz's input; answers what came after the transfer (a
    request the program sent while sz was ending, which sz would otherwise drop with its input). With `cut`, only
    that many bytes of sz's stream reach the line, and sz is ended there."""
    out = subprocess.PIPE if cut is not None else master
    proc = subprocess.Popen(["sz", "-q", path], stdin=subprocess.PIPE, stdout=out, stderr=subprocess.DEVNULL)
    relayed = b""
    sent = 0
    while proc.poll() is None:
        watched = [master] + ([proc.stdout] if cut is not None else [])
        ready, _, _ = select.select(watched, [], [], 0.02)
        if cut is not None and proc.stdout in ready:
            chunk = os.read(proc.stdout.fileno(), 4096)
            chunk = chunk[:max(0, cut - sent)]
            if chunk:
                os.write(master, chunk)
                sent += len(chunk)
            if sent >= cut:
                proc.kill()
                proc.wait()
                if log:
                    log.write("cut %d\n" % sent)
                # The receiver's retries and its cancel are no telegrams: dropped.
                return b""
        if master not in ready:
            continue
        try:
            chunk = os.read(master, 4096)
        except OSError:
            continue
        relayed += chunk
        try:
            proc.stdin.write(chunk)
            proc.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass
    try:
        proc.stdin.close()
    except BrokenPipeError:
        pass
    # The receiver's Zmodem headers hold no "$": a "$" starts the next telegram.
    start = relayed.find(b"$")
    return relayed[start:] if start >= 0 else b""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kind", choices=sorted(QUESTION), default="clamp")
    ap.add_argument("--speed", type=int, default=9600)
    ap.add_argument("--mode", choices=["normal", "silent", "echo", "badsum", "late", "long"], default="normal")
    ap.add_argument("--file", help="what SZC sends (the clamp's CLAMPMEM.STD)")
    ap.add_argument("--pof", help="the Tervana recorder's TERVANA.POF (--file is its TERVANA.STD)")
    ap.add_argument("--setup", help="the clamp's setup at start: twelve groups of four hexadecimal digits")
    ap.add_argument("--run", type=int, default=0, help="the Tervana recorder's run state")
    ap.add_argument("--files", nargs="*", default=[], help="the XJ4 analyser's recordings")
    ap.add_argument("--listed", nargs="*", default=[], help="PATH=NAME: the name a recording is listed under")
    ap.add_argument("--count", type=int, help="the XJ4 analyser's directory count (default: its recordings)")
    ap.add_argument("--log", help="the telegram log")
    ap.add_argument("--idle", type=float, default=120.0)
    ap.add_argument("--mute", nargs="*", default=[], help="the telegrams left unanswered, by their first letters")
    ap.add_argument("--cut", type=int, help="the bytes of the first file's stream that reach the line")
    args = ap.parse_args()

    master, slave = pty.openpty()
    tty.setraw(slave)
    path = os.ttyname(slave)
    os.close(slave)  # reopened by the program under test; the master sees its settings
    sys.stdout.write(path + "\n")
    sys.stdout.flush()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    log = open(args.log, "a", buffering=1) if args.log else None
    device = {"xj4": XJ4, "clamp": Clamp, "tervana": Tervana}.get(args.kind, Other)(args)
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
            if speed != args.speed or args.mode == "silent" or any(data.startswith(m) for m in args.mute):
                continue
            if data == "VER":
                reply = frame(VERSION[args.kind])
            elif data == QUESTION[args.kind]:
                reply = frame(device.question() if hasattr(device, "question") else "ACK")
                if args.mode == "badsum":
                    reply = reply[:-2] + bytes([reply[-2] ^ 1]) + b"\n"
            else:
                answer = device.answer(data)
                if answer is None:
                    continue
                if isinstance(answer, Send):
                    os.write(master, frame(answer.reply))
                    if getattr(device, "next_speed", None) and data == "FSS":
                        args.speed, device.next_speed = device.next_speed, None
                    if answer.path:
                        time.sleep(0.2)
                        pending += send_file(master, answer.path, args.cut, log)
                        args.cut = None
                    continue
                reply = frame(answer)
                if data.startswith("WRS") and answer == "ACK" and args.kind == "clamp":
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
