#!/usr/bin/python3
"""A Hayes modem on standard input and output (a pseudo-terminal's master side), the device behind it given by
the arguments after "--".

    hayes_modem.py RESULT [--drop-in-transfer N:BYTES] [-- DEVICE ARGV...]

RESULT is the final result of every dial: CONNECT (the device is started and the line is its own until the +++ of
the hang-up), BUSY, NO CARRIER, NO DIALTONE, NO ANSWER, "never" (the dial is answered by nothing) or "mute" (the
modem answers no command at all). Every other AT command is answered OK. --drop-in-transfer: BYTES bytes into the
device's N-th Zmodem transfer the carrier is lost: the modem hangs up the line (its side closes) and ends.
What the modem heard and said goes to standard error, for the test to read.
"""
import errno, os, subprocess, sys, threading, time

args = sys.argv[1:]
device_argv = args[args.index('--') + 1:] if '--' in args else []
args = args[:args.index('--')] if '--' in args else args
result = args[0]
drop_transfer, drop_bytes = 0, 0
if '--drop-in-transfer' in args:
    n, b = args[args.index('--drop-in-transfer') + 1].split(':')
    drop_transfer, drop_bytes = int(n), int(b)


def log(text):
    sys.stderr.write('modem: ' + text + '\n')
    sys.stderr.flush()


def say(text):
    log('said ' + text)
    os.write(1, b'\r\n' + text.encode() + b'\r\n')


device = None
data = False
lock = threading.Lock()


def relay(proc):
    """The device's output to the line; counts the Zmodem transfers (sz's opening ZRQINIT header)."""
    transfers, into, tail = 0, 0, b''
    while True:
        b = os.read(proc.stdout.fileno(), 4096)
        if not b:
            break
        seen = tail + b
        transfers += seen.count(b'**\x18B00') - tail.count(b'**\x18B00')
        tail = seen[-8:]
        if drop_transfer and transfers >= drop_transfer:
            if into + len(b) >= drop_bytes:
                os.write(1, b[:drop_bytes - into])
                log('carrier lost %d bytes into transfer %d' % (drop_bytes, drop_transfer))
                proc.kill()
                os._exit(0)  # the line hangs up
            into += len(b)
        with lock:
            if data:
                os.write(1, b)


line, plus = b'', 0
while True:
    try:
        b = os.read(0, 1)
    except OSError as e:
        if e.errno != errno.EIO:
            raise
        # Nobody has the line open (between two calls): a line that is closed ends any call on it.
        if device is not None:
            device.kill()
            device.wait()
            device, data, line, plus = None, False, b'', 0
            log('line closed')
        time.sleep(0.01)
        continue
    if not b:
        break
    if data:
        if b == b'+':
            plus += 1
            if plus == 3:
                with lock:
                    data = False
                plus = 0
                log('heard +++')
                say('OK')
            continue
        device.stdin.write(b'+' * plus + b)
        device.stdin.flush()
        plus = 0
        continue
    line += b
    if b != b'\r':
        continue
    command, line = line.strip(), b''
    if b'AT' not in command:
        continue
    log('heard ' + command.decode(errors='replace'))
    if result == 'mute':
        continue
    if b'ATD' in command:
        if result == 'never':
            continue
        if result != 'CONNECT':
            say(result)
            continue
        if device is None:
            device = subprocess.Popen(device_argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            threading.Thread(target=relay, args=(device,), daemon=True).start()
        say('CONNECT 9600')
        with lock:
            data = True
    elif b'ATH' in command and device is not None:
        device.kill()
        device.wait()
        device = None
        say('OK')
    else:
        say('OK')
if device:
    device.kill()
