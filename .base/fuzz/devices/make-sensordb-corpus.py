#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_sensordb into corpus/sensordb/.

A seed is one byte (0: text form, 1: enciphered file) and the file. The text
seeds are the shipped database, a cut of it and small files the reader must
refuse; the enciphered seed is the file the build writes, when its path is given:

    make-sensordb-corpus.py [<build>/bin/sensordb.bin]
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "sensordb"
SHIPPED = (HERE.parent.parent / "resources" / "_sensordb.txt").read_bytes()
HEAD = b".PRODUCT Lumetra\n.FILE Sensor DB\n.VERSION 1.0\n"

TEXTS = {
    "shipped": SHIPPED,
    "shipped-first-half": SHIPPED[:len(SHIPPED) // 2],
    "two-blocks": HEAD + b".LIST\nNAME A\nSTR INT\n\"Z00\", 1\n\"Z11\", 2\n.LIST\nB C\nDBL,6 DBL,-3\n1.5, 2\n3, 4\n",
    "crlf-tabs-comments": HEAD.replace(b"\n", b"\r\n") + b".LIST\r\nNAME\tX // keys\r\nSTR\tDBL,-9\r\n\"a\",\t1e3\r\n",
    "exponent-extremes": HEAD + b".LIST\nA B C\nDBL,2147483647 DBL,-2147483648 DBL,x\n1, 2, 3\n0, 0, 0\n",
    "unknown-type": HEAD + b".LIST\nA B\nSTR FOO\n\"x\", y\n",
    "reused-key": HEAD + b".LIST\nA A\nSTR STR\n",
    "reused-key-across-blocks": HEAD + b".LIST\nA\nSTR\n\"x\"\n.LIST\nA\nINT\n1\n",
    "short-row": HEAD + b".LIST\nA B C\nSTR STR STR\n\"x\", \"y\"\n",
    "types-mismatch": HEAD + b".LIST\nA B\nSTR\n",
    "wrong-product": b".PRODUCT Other\n.LIST\nA\nSTR\n\"x\"\n",
    "wrong-file": b".FILE Calibration\n",
    "data-before-list": b"\"x\", 1\n",
    "long-line": HEAD + b".LIST\n" + b"K" * 600 + b" L\nSTR STR\n\"a\", \"b\"\n",
    "empty": b"",
}

OUT.mkdir(parents=True, exist_ok=True)
for name, data in TEXTS.items():
    (OUT / name).write_bytes(b"\0" + data)
(OUT / "enciphered-garbage").write_bytes(b"\1" + bytes(range(64)))
(OUT / "enciphered-odd-length").write_bytes(b"\1" + bytes(range(13)))
if len(sys.argv) > 1:
    (OUT / "enciphered-shipped").write_bytes(b"\1" + pathlib.Path(sys.argv[1]).read_bytes())
