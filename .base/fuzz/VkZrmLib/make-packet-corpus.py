#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_zrmpackets into corpus/packets/.

Each seed is one byte (packets per read, 0 for one read) followed by 16-byte
sensor packets: values, words, float and auxiliary arrays, texts, binary blocks,
receipts, states, still-alive signs and sensor errors.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "packets"
NO_VALUE = 0xFFFFFFFF


def packet(kind, group=0, param=0, error=0, tail=b""):
    return (bytes([ord(kind), error, group, param]) + tail).ljust(16, b"\0")[:16]


def floats(kind, group, param, *values):
    return packet(kind, group, param, tail=struct.pack("<3f", *(list(values) + [0.0] * 3)[:3]))


def words(kind, group, param, *values):
    return packet(kind, group, param, tail=struct.pack("<3I", *(list(values) + [0] * 3)[:3]))


def float_array(values):
    out = b""
    for i in range(0, len(values), 3):
        part = values[i:i + 3]
        bits = [struct.unpack("<I", struct.pack("<f", v))[0] for v in part] + [NO_VALUE] * (3 - len(part))
        out += bytes([ord("A"), 0]) + struct.pack("<H3I", i, *bits)
    return out


def aux_array(points):
    return b"".join(bytes([ord("P"), 0]) + struct.pack("<H3f", i, *p) for i, p in enumerate(points))


def text(group, param, value):
    data = value.encode()
    return b"".join(packet("T", group, param, tail=struct.pack("<H", i) + data[i:i + 10].ljust(10, b"\0"))
                    for i in range(0, len(data), 10))


def binary(data):
    return b"".join(packet("B", tail=bytes([0, 0, len(data[i:i + 9])]) + data[i:i + 9])
                    for i in range(0, len(data), 9))


def receipt(group, param):
    return packet("R", group, param)


def state(value):
    return packet("Z", value)


CYCLE = (floats("E", 0, 1, -12.5) + floats("L", 3, 4, 1e9) + words("N", 5, 1, 42) + words("M", 2, 2, 0x5A5A)
         + state(3) + float_array([float(v) for v in range(-50, 50)]) + state(0)
         + aux_array([(1.0, 2.0, 3.0)] * 10) + state(2)
         + text(12, 1, "ZRM-Z11,100123,FW 2.04.17,2024-06-01") + receipt(12, 1)
         + binary(bytes([0xA5] * 30)) + receipt(9, 1) + packet("z", 1))

SEEDS = {
    "cycle-one-read": b"\0" + CYCLE,
    "cycle-per-packet": b"\1" + CYCLE,
    "cycle-by-sevens": b"\7" + CYCLE,
    "arrays-interleaved": b"\0" + float_array([1.0, 2.0, 3.0, 4.0]) + aux_array([(5.0, 6.0, 7.0)] * 2)
    + float_array([8.0, 9.0]) + words("W", 0x10, 0, 1),
    "array-restarts": b"\3" + float_array([1.0] * 9) + float_array([2.0] * 4) + floats("E", 1, 0, 3.0),
    "multi-line-text": b"\0" + text(12, 1, "first line") + text(12, 1, "second") + receipt(12, 1)
    + text(3, 3, "a") + text(3, 3, "b") + receipt(3, 3),
    "text-gap": b"\0" + packet("T", 4, 4, tail=struct.pack("<H", 300) + b"x" * 10) + receipt(4, 4),
    "binary-overlong-count": b"\0" + packet("B", tail=bytes([0, 0, 200]) + b"\xff" * 9) + receipt(0, 0),
    "sensor-errors": b"\2" + packet("E", error=7) + packet("Q", error=9) + packet("z", error=3)
    + words("F", 0, 0, 1, 2, 3) + words("V", 0, 0, 4),
    "limits": b"\0" + floats("U", 2, 2, -1.0, 1.0, 0.5) + words("W", 2, 3, 7, 8, 9),
}

OUT.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (OUT / name).write_bytes(data)
