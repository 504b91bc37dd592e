#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_fwcontainer into corpus/container/.

Each seed is a ZIP archive as a container file carries it behind its 236-byte
header: plain and deflated entries, names that try to leave the folder, folder and
link entries, an archive with more entries than an update takes, and broken ones;
names that are long, given twice, collide once reduced, hold a NUL byte or name the
update's own image; and, where Info-ZIP's zip is installed, a Zip64 archive.
"""
import io
import pathlib
import shutil
import stat
import subprocess
import tempfile
import warnings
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


def with_nul_name():
    """An entry whose name holds a NUL byte, which zipfile would cut off."""
    return archive([("a.zrm", FIRMWARE), ("a.zrm#b", b"b")]).replace(b"a.zrm#b", b"a.zrm\0b")


def zip64():
    """Info-ZIP's Zip64 records (zip -fz), or None without zip."""
    if not shutil.which("zip"):
        return None
    with tempfile.TemporaryDirectory() as folder:
        base = pathlib.Path(folder)
        (base / "a.zrm").write_bytes(FIRMWARE)
        (base / "b.zrm").write_bytes(FIRMWARE[:100])
        subprocess.run(["zip", "-q", "-X", "-fz", "z.zip", "a.zrm", "b.zrm"], cwd=folder, check=True)
        return (base / "z.zip").read_bytes()


warnings.simplefilter("ignore")  # zipfile warns of the duplicate names it is asked for

SEEDS = {
    "two-files": archive([("a.zrm", FIRMWARE), ("b.zrm", FIRMWARE[:100])]),
    "stored": archive([("a.zrm", FIRMWARE)], zipfile.ZIP_STORED),
    "escaping-names": archive([("../x", b"x"), ("/abs/x", b"y"), ("C:\\win\\x", b"z"), ("a/../../b", b"b")]),
    "folders": archive([("d/", b""), ("d/e/f.zrm", FIRMWARE), ("d/e/", b"")]),
    "link": archive([("link", None), ("link/passwd", b"p")]),
    "over-limit": archive([("f%02d" % i, b"") for i in range(51)], zipfile.ZIP_STORED),
    "empty": archive([]),
    "cut-short": archive([("a.zrm", FIRMWARE)])[:300],
    "long-name": archive([("n" * 1216, FIRMWARE), ("b.zrm", b"b")], zipfile.ZIP_STORED),
    "longest-name": archive([("d/" * 300 + "n" * 423, b"n")], zipfile.ZIP_STORED),
    "duplicate-names": archive([("a.zrm", FIRMWARE), ("a.zrm", FIRMWARE[:10])]),
    "colliding-names": archive([("a.zrm", b"1"), ("./a.zrm", b"2"), ("x/../a.zrm", b"3"), ("/a.zrm", b"4"),
                                ("sub\\a.zrm", b"5"), ("sub//a.zrm", b"6")]),
    "file-and-folder": archive([("d", b"file"), ("d/e.zrm", b"below")]),
    "folder-twice": archive([("d/", b""), ("./d/", b""), ("d/e.zrm", b"e")]),
    "own-image": archive([("temp.bin", FIRMWARE), ("files/temp.bin", b"t"), ("b.zrm", b"b")], zipfile.ZIP_STORED),
    "nul-name": with_nul_name(),
    "nameless-file": archive([("..", b"x"), ("a/..", b"y")]),
}
if zip64() is not None:
    SEEDS["zip64"] = zip64()

OUT.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (OUT / name).write_bytes(data)
