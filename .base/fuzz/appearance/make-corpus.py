#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_colorfile into corpus/colors/: colour files as
the program saves them, with values it must take (names, #rgb forms, odd
numbers) and values it must replace (no colour, out-of-range sets)."""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "colors"

ROLES = ["AppBackgroundWindow", "AppText", "GridLines", "AverageTrace", "PrimaryMarker"]


def colour_file(values, brightness="0", contrast="0", colour_set="5", extra=""):
    lines = ["[General]"] + [f"{k}={v}" for k, v in values.items()]
    lines += [f"_brightness_={brightness}", f"_contrast_={contrast}", f"_colorset_={colour_set}"]
    return ("\n".join(lines) + "\n" + extra).encode()


SEEDS = {
    "saved-user-set": colour_file({r: "#1e90ff" for r in ROLES}),
    "named-and-short": colour_file({ROLES[0]: "red", ROLES[1]: "#abc", ROLES[2]: "#80ff0000"}, "40", "0.5", "0"),
    "not-colours": colour_file({ROLES[0]: "nope", ROLES[1]: "#12345", ROLES[2]: ""}, "x", "y", "z"),
    "extremes": colour_file({}, "-2147483648", "1e308", "2147483647"),
    "nan-contrast": colour_file({}, "100", "nan", "3"),
    "groups-and-escapes": colour_file({}, extra="[Other]\nAppText=#000000\n%U0041ppText=\"#00ff00\"\n"),
    "list-value": colour_file({ROLES[0]: "#111111, #222222"}),
    "empty": b"",
}

OUT.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (OUT / name).write_bytes(data)
