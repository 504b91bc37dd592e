#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_fwcontainer into corpus/container/.

Each seed is a ZIP archive as a container file carries it behind its 236-byte
header: plain and deflated entries, names that try to leave the folder, folder and
link entries, an archive with more entries than an update takes, and broken ones.
"""
import io
import pathlib
import stat
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "container"


def archive(entries, method=zipfile.ZIP_DEFLATED):
    """entries: (name, data) pairs; data None makes a link entry pointing at "/etc"."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as zip_file:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2021, 3, 4, 5, 6, 8))
            info.compress_type = method
            if data is None:
                info.create_system = 3  # Unix, so that the mode in the attributes counts
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                data = b"/etc"
            zip_file.writestr(info, data)
    return buffer.getvalue()


FIRMWARE = bytes(range(256)) * 4

SEEDS = {
    "two-files": archive([("a.zrm", FIRMWARE), ("b.zrm", FIRMWARE[:100])]),
    "stored": archive([("a.zrm", FIRMWARE)], zipfile.ZIP_STORED),
    "escaping-names": archive([("../x", b"x"), ("/abs/x", b"y"), ("C:\\win\\x", b"z"), ("a/../../b", b"b")]),
    "folders": archive([("d/", b""), ("d/e/f.zrm", FIRMWARE), ("d/e/", b"")]),
    "link": archive([("link", None), ("link/passwd", b"p")]),
    "over-limit": archive([("f%02d" % i, b"") for i in range(51)], zipfile.ZIP_STORED),
    "empty": archive([]),
    "cut-short": archive([("a.zrm", FIRMWARE)])[:300],
}

OUT.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (OUT / name).write_bytes(data)
