#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_visaanswers into corpus/answers/.

A seed is one byte choosing what the answer stands for (0 identification,
1 options, 2 plain answer and block into memory, 3 block into the stream) and
the answer's bytes.
"""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "answers"

IDN, OPT, MEMORY, STREAM = 0, 1, 2, 3

SEEDS = {
    "idn-generator": (IDN, b"VALDMARK,KYDO100A,1400.0000K02/100100,4.70.026.35"),
    "idn-heq": (IDN, b"DUVRO,HEQ500,1234/5678,1.2.3-45 beta"),
    "idn-firmware-dash": (IDN, b"Valdmark,GUQ200A,1419.8000K02/101234,RX-5.00.123 build"),
    "idn-foreign": (IDN, b"OTHER,MODEL,1,1.0"),
    "idn-short": (IDN, b"VALDMARK"),
    "idn-empty-fields": (IDN, b",,,"),
    "opt-list": (OPT, b"KYDO-B92,KYDO-B106, K22 ,K505"),
    "opt-zero": (OPT, b"0"),
    "opt-empty": (OPT, b""),
    "text-answer": (MEMORY, b"1.2345E-03"),
    "block-memory": (MEMORY, b"#15hello"),
    "block-memory-nine-digits": (MEMORY, b"#9000000004abcd"),
    "block-memory-too-long": (MEMORY, b"#8999999999"),
    "block-memory-cut": (MEMORY, b"#3100abc"),
    "block-memory-no-mark": (MEMORY, b"15hello"),
    "block-memory-zero-digits": (MEMORY, b"#0hello"),
    "block-memory-bad-digits": (MEMORY, b"#2x5hello"),
    "block-stream": (STREAM, b"#16IQdata"),
    "block-stream-parenthesised": (STREAM, b"#(6)IQdata"),
    "block-stream-parenthesised-open": (STREAM, b"#(123"),
    "block-stream-indefinite": (STREAM, b"#0abcdef"),
    "block-stream-huge": (STREAM, b"#(99999999999999999999)x"),
}

OUT.mkdir(parents=True, exist_ok=True)
for name, (kind, data) in SEEDS.items():
    (OUT / name).write_bytes(bytes([kind]) + data)
