#!/usr/bin/env python3
"""Writes the seed corpora of fuzz_wvtags (corpus/tags/) and fuzz_wvfile (corpus/files/).

The file seeds are small waveform files of every type with markers, control
lists, segment tags and unknown tags; the tag seeds are a mode byte followed by
the rest of one tag behind its colon.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def words(*values):
    return b"".join(struct.pack("<H", v) for v in values)


def waveform(data, blank=b""):
    return b"{WAVEFORM-%d:%s#" % (len(data) + 1, blank) + data + b"}"


def head(kind=b"KUX-WV", samples=4):
    return (b"{TYPE: " + kind + b",0}{COMMENT:seed}{DATE:2026-12-15;10:00:00}{CLOCK:1e+06}"
            b"{LEVEL OFFS:3.0103,0}{SAMPLES:%d}" % samples)


FOUR = words(0x8000, 0x7FFF, 0x0001, 0xFFFF, 0x1234, 0x4321, 0, 0)
FILES = {
    "kux": head() + waveform(FOUR),
    "kux-blank": head() + waveform(FOUR, b" "),
    "uxe-lists": head(b"UXE-WV") + b"{CONTROL LENGTH:4}{MARKER LIST 1: 0:0;2:1}{MARKER LIST 2: 0:1}"
                 b"{HOP LIST: 0:0;1:1;3:0}{BURST LIST: 0:1}" + waveform(FOUR),
    "wv14": b"{TYPE:WV,0}{SAMPLES:4}" + waveform(words(0x0300, 0xFD00, 0x8003, 0x8000, 1, 2, 3, 4)),
    "wv16": b"{TYPE:WV-ADD,0}{RESOLUTION:16}{SAMPLES:4}" + waveform(FOUR),
    "yq300": b"{TYPE:YQ300-WV,0}{SAMPLES:4}" + waveform(FOUR),
    "width4": head(b"DYK-WV", 3) + b"{CONTROL LIST WIDTH4-3:#\x9c\x50}" + waveform(FOUR[:12]),
    "width8": head(samples=4) + waveform(FOUR) + b"{CONTROL LIST WIDTH8-5:#}{\x7d\x7b}",
    "mseg": b"{TYPE:KUX-MWV,0}{SAMPLES:4}{CLOCK:1e6}{CONTROL LENGTH:4}{MWV_SEGMENT_COUNT:2}"
            b"{MWV_SEGMENT_START:0,2}{MWV_SEGMENT_LENGTH:2,2}{MWV_SEGMENT_CLOCK:1e6,2e6}"
            b"{MWV_SEGMENT_DURATION:2e-6,1e-6}{MWV_SEGMENT_LEVEL_OFFS:3,0,3,0}"
            b"{MWV_SEGMENT_FILES:\"a.wv\", \"b.wv\"}{MWV_SEGMENT_SETTINGS_FILE:\"s.inf_mswv\"}"
            b"{MWV_SEGMENT_LEVEL_MODE:UNCHANGED}{MWV_SEGMENT_CLOCK_MODE:UNCHANGED}" + b" " * 16
            + waveform(FOUR) + b"{CONTROL LIST WIDTH8-5:#\x01\x02\x7d\x03}",
    "unknown": head() + b"{FOO: a b}{CLOCK MARKER:1e6}{EMPTYTAG123:xx}{CRESTFACTOR:3}" + waveform(FOUR),
    "cut": head() + waveform(FOUR)[:20],
}
TAGS = {
    "text": b"\x00   KUX-WV,0}",
    "waveform-header": b"\x05#\x01\x02\x03\x04}",
    "list": b"\x0a 0:0;2:1;4:0}",
    "dump": b"\x01abc}def",
    "copy": b"\x02a b}",
    "data": b"\x03#}{\x7d}rest",
    "counted": b"\x04 #abcdefgh}",
}


def main():
    for folder, seeds in (("files", FILES), ("tags", TAGS)):
        out = HERE / "corpus" / folder
        out.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
