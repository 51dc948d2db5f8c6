#!/usr/bin/env python3
"""Writes seeds of the device reply harnesses into the folder given: for each driver (the first byte), replies as
a length byte and the reply, one per request: "$" telegrams with their checksum and line end for the KVR and the
MRXC, Modbus RTU frames with their CRC for the MRXD and the Kolvane meter; with --portables, "$" telegrams to
address 00 for the XJ4, the clamp and the Tervana; with --idh, a stored KVR hardware identity (a length byte and the
file's bytes) before the KVR's replies."""
import os
import sys


def telegram(body):
    body = body.encode("latin-1")
    return body + b"%02X\n" % (sum(body) & 0xFF)


def modbus(frame):
    crc = 0xFFFF
    for b in frame:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes(frame) + bytes([crc & 0xFF, crc >> 8])


def seed(kind, replies):
    out = bytearray([kind])
    for r in replies:
        assert len(r) < 256
        out += bytes([len(r)]) + r
    return bytes(out)


def portables():
    clock = telegram("$0017/12/26 21:40:00")
    return {
        "xj4": seed(0, [telegram("$00ACK"), telegram("$00VER01"), telegram("$00" + "0123456789" * 8)]),
        "clamp": seed(1, [telegram("$00ISSTSYCLAMP"), telegram("$00ACK"), clock, telegram("$00" + "00012345" * 6),
                          telegram("$0001/12/26 00:00:0017/12/26 21:40:00"), telegram("$000001024000065536")]),
        "tervana": seed(2, [telegram("$00ISS"), telegram("$00ACK"), telegram("$0012345678"), telegram("$00V1.02"),
                            clock, telegram("$00" + "CAMPAIGN1;" * 5)]),
    }


def main():
    folder = sys.argv[-1]
    os.makedirs(folder, exist_ok=True)
    if "--portables" in sys.argv:
        for name, data in portables().items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        return
    ral = "$07" + "".join("%08X" % (1000 * i + 7) for i in range(30)) + "0101"
    kvr = [telegram("$0700"), telegram("$070102030405060708"), telegram("$0705/03/07 10:15:00"), telegram(ral),
           telegram("$07ACK")]
    if "--idh" in sys.argv:
        # Model kinds 1, 4 and 3 (byte 3: 5, 7, 8), the extended set (kind 0, bit 21), option bit 6; a short file.
        for name, stored in {"idh-kind1": bytes([0x40, 0, 0, 5, 1, 0, 0, 0]),
                             "idh-kind4": bytes([0, 0, 0, 7, 2, 0, 0, 0]),
                             "idh-kind3": bytes([0, 0, 0, 8, 3, 0, 0, 0]),
                             "idh-extended": bytes([0x40, 0, 0x20, 0, 0, 0, 0, 0]),
                             "idh-short": bytes([1, 2, 3])}.items():
            # The replies' first byte, which the harness skips, is the file's last.
            with open(os.path.join(folder, name), "wb") as f:
                f.write(bytes([len(stored)]) + stored + seed(0, kvr)[1:])
        return
    seeds = {
        "kvr-clock": seed(0, kvr),
        "kvr-silent": seed(0, [b"", b"", telegram("$0710"), telegram("$07PASSW")]),
        "mrxc-clock": seed(1, [telegram("$07ACK"), telegram("$0705/03/08 14:27:41"), telegram("$07AB12_-XY."),
                               telegram(ral), telegram("$07" + "0" * 40), telegram("$07" + "1" * 60)]),
        "mrxd-registers": seed(2, [modbus([7, 4, 4, 0, 108, 0, 0]), modbus([7, 3, 8, 0, 1, 0, 2, 0, 3, 0, 4]),
                                   modbus([7, 4, 16] + list(range(16))), modbus([7, 0x84, 2])]),
        "kolvane-firmware": seed(3, [modbus([7, 4, 4, 0, 12, 0, 0]), modbus([7, 4, 2, 0, 1]),
                                     modbus([7, 4, 32] + list(range(32))), modbus([7, 0x10, 0, 1, 0, 2])]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
