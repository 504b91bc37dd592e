#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_tar into corpus/tar/.

Seeds are ustar archives as the program writes them (files, folders, long names
in the prefix field) and archives it must refuse: names that climb out or start
at the root, links, bad sizes, cut data and checksums that do not match.
"""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "tar"
BLOCK = 512


def header(name, size=0, kind=b"0", prefix=b"", magic=b"ustar\0", version=b"00", size_field=None, checksum=True):
    block = bytearray(BLOCK)
    block[0:len(name)] = name
    block[100:108] = b"0000644\0"
    block[108:116] = b"0001750\0"
    block[116:124] = b"0001750\0"
    block[124:136] = size_field if size_field is not None else b"%011o\0" % size
    block[136:148] = b"%011o\0" % 1700000000
    block[156:157] = kind
    block[257:263] = magic
    block[263:265] = version
    block[345:345 + len(prefix)] = prefix
    block[148:156] = b" " * 8
    if checksum:
        block[148:156] = b"%06o\0 " % sum(block)
    return bytes(block)


def file_entry(name, data, **fields):
    padded = data + b"\0" * (-len(data) % BLOCK)
    return header(name, len(data), **fields) + padded


def folder(name):
    return header(name, kind=b"5")


END = b"\0" * (2 * BLOCK)

SEEDS = {
    "files-and-folders": folder(b"wave") + file_entry(b"wave/a.wv", b"{TYPE: SMU-WV}" * 3)
    + file_entry(b"b.txt", b"x" * 700) + folder(b"wave/sub") + file_entry(b"wave/sub/c", b"") + END,
    "long-name-prefix": folder(b"p" * 90) + file_entry(b"n" * 90, b"data", prefix=b"p" * 90) + END,
    "dot-dot": file_entry(b"../escape", b"no") + END,
    "dot-dot-inside": folder(b"a") + file_entry(b"a/../../escape", b"no") + END,
    "absolute": file_entry(b"/tmp/escape", b"no") + END,
    "symlink": header(b"link", kind=b"2") + END,
    "hard-link": header(b"link", kind=b"1") + END,
    "bad-size": header(b"f", size_field=b"12x4\0\0\0\0\0\0\0\0") + END,
    "huge-size": header(b"f", size_field=b"77777777777\0") + b"abc",
    "cut-data": header(b"f", 4000) + b"y" * 100,
    "bad-checksum": file_entry(b"f", b"z", checksum=False) + END,
    "gnu-magic": file_entry(b"f", b"z", magic=b"ustar ", version=b" \0") + END,
    "no-end-blocks": file_entry(b"f", b"tail"),
    "file-in-missing-folder": file_entry(b"missing/f", b"q") + END,
    "file-then-folder-same-name": file_entry(b"same", b"1") + folder(b"same") + END,
}

OUT.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (OUT / name).write_bytes(data)
