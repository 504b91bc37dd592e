#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_zrmfileheader into corpus/header/.

Each seed is a 236-byte firmware file header (some cut short), optionally followed
by a sensor's data in the layout of CHECK_DEVICE_INFO. Seeds without sensor data
are checked against the fuzzer's fixed sensor, which the fitting header fits.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "header"

FIELDS = {  # name: (offset, width) of the header's text fields
    "manufacturer": (24, 60), "product": (84, 60),
    "serial_low": (144, 10), "serial_high": (154, 10),
    "hw_version_low": (164, 10), "hw_version_high": (174, 10),
    "hw_variant_low": (184, 10), "hw_variant_high": (194, 10),
    "hw_subvariant_low": (204, 10), "hw_subvariant_high": (214, 10),
}


def header(flags=0x3FFF, mode=0, magic=b"fuhdr_01", vendor=0x1D7E, product_id=0x0010,
           permission=0x6, refuse=0x3, **texts):
    values = {
        "manufacturer": b"Valdmark", "product": b"ZRM-Z51",
        "serial_low": b"100100", "serial_high": b"100300",
        "hw_version_low": b"02", "hw_version_high": b"04",
        "hw_variant_low": b"A", "hw_variant_high": b"C",
        "hw_subvariant_low": b"0", "hw_subvariant_high": b"2",
    }
    values.update(texts)
    image = bytearray(236)
    image[0:8] = magic
    struct.pack_into("<8H", image, 8, 236, flags, 0x0101, 0x0202, 0x0303, 0x0404, vendor, product_id)
    for name, (offset, width) in FIELDS.items():
        image[offset:offset + width] = values[name][:width].ljust(width, b"\0")
    struct.pack_into("<IIB", image, 224, permission, refuse, mode)
    return bytes(image)


def sensor(permission=0xE, refuse=0x1, vendor=0x1D7E, product_id=0x0010, manufacturer=b"Valdmark",
           product=b"ZRM-Z51", serial=b"100200", hw_version=b"03", hw_variant=b"B", hw_subvariant=b"1"):
    return (struct.pack("<4I", permission, refuse, vendor, product_id)
            + manufacturer.ljust(60, b"\0") + product.ljust(60, b"\0")
            + b"".join(t[:10].ljust(10, b"\0") for t in (serial, hw_version, hw_variant, hw_subvariant)))


SEEDS = {
    "fitting": header(),
    "fitting-with-sensor": header() + sensor(),
    "fitting-with-payload": header() + bytes(range(256)) * 2,
    "no-checks-other-sensor": header(flags=0) + sensor(vendor=0x1234, manufacturer=b"Other"),
    "ram-only": header(mode=2),
    "container": header(mode=13) + b"PK\x03\x04" + bytes(26),
    "bad-magic": header(magic=b"fuhdr_02"),
    "short": header()[:100],
    "magic-only": b"fuhdr_01",
    "full-width-texts": header(manufacturer=b"M" * 60, product=b"P" * 60, serial_low=b"1" * 10,
                               serial_high=b"9" * 10) + sensor(manufacturer=b"M" * 60, product=b"P" * 60,
                                                               serial=b"5" * 10),
    "manufacturer-mismatch": header() + sensor(manufacturer=b"Other"),
    "vendor-above-16-bits": header() + sensor(vendor=0x11D7E),
    "serial-below-lowest": header() + sensor(serial=b"100099"),
    "serial-above-highest": header() + sensor(serial=b"9"),
    "permission-rejected": header() + sensor(permission=0x2),
    "refuse-rejected": header() + sensor(refuse=0x80000001),
    "hex-masks": b"0001000E",
}

OUT.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (OUT / name).write_bytes(data)
