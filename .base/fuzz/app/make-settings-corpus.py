#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_settings into corpus/settings/: files the
program must read without harm: broken typed values (@Point, @Size, @ByteArray,
@Variant), huge and negative numbers, empty groups, unknown keys, a long sensor
list and bytes that are not UTF-8. The corpus also holds "as-written", a
settings file as a main window on an 800 x 600 screen writes it after its first
scan (its groups, the windows' groups, the remembered sensors, "FQX"); the
program made it, so this script leaves it as it is."""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "settings"


def ini(groups, extra=b""):
    out = []
    for name, keys in groups.items():
        out.append(f"[{name}]")
        out += [f"{k}={v}" for k, v in keys.items()]
        out.append("")
    return "\n".join(out).encode() + extra


MAIN = {
    "size": "@Size(900 700)", "maximized": "false", "w_main": "500", "w_dock": "250",
    "settings.dock.show": "true", "settings.toolbar.show": "true", "settings.toolbar.state": "1",
}
SPECIAL = {
    "set.sensor.timo": "15000", "enable.sensor.timo": "0", "set.meas.timo": "10000",
    "enable.meas.timo": "0", "set.trace.points": "500", "enable.trace.points": "1",
    "set.trace.urate": "100", "enable.trace.urate": "1", "set.options": "", "set.listsep": ";",
    "set.ctc.width": "800", "set.ctc.height": "600", "set.trace.pconv": "0",
}


def with_main(**changes):
    keys = dict(MAIN)
    keys.update(changes)
    return keys


SEEDS = {
    "hand-written": ini({"MainWindow": MAIN, "Global": {"misc.rf.freq": "1e9", "misc.sens.type": "ZRM-Z00",
                                                         "misc.sens.serial": "000000"}, "SpecialFn": SPECIAL}),
    "broken-typed": ini({"MainWindow": with_main(size="@Size(900", maximized="@Point(1 2)", w_dock="@ByteArray("),
                         "mainwindow": {"windowStates": "@ByteArray(\\0\\0\\0\\xff\\0\\0\\0\\0\\xfd)"},
                         "MDI-Continuous": {"pos": "@Point(x y)", "size": "@Size(-5 -7)", "show": "@Variant(\\0\\0)",
                                            "maximized": "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)"}}),
    "huge-numbers": ini({"MainWindow": with_main(size="@Size(2147483647 2147483647)", w_main="2147483647",
                                                 w_dock="-2147483648"),
                         "Global": {"misc.rf.freq": "1e308", "misc.rf.offset": "-inf", "misc.gamma.state": "1",
                                    "misc.gamma.mag": "nan", "misc.gamma.phase": "1e400"},
                         "SpecialFn": {"set.trace.points": "99999999999", "set.trace.urate": "-2147483649",
                                       "set.sensor.timo": "-1", "set.meas.timo": "2147483647",
                                       "set.ctc.width": "-800", "set.ctc.height": "0", "set.trace.pconv": "-7"}}),
    "small-window": ini({"MainWindow": with_main(size="@Size(1 1)", w_main="0", w_dock="10")}),
    "negative-size": ini({"MainWindow": with_main(size="@Size(-900 -700)"),
                          "MDI-Continuous": {"size": "@Size(-1 -1)", "pos": "@Point(-100000 -100000)"}}),
    "maximized": ini({"MainWindow": with_main(maximized="true"), "MDI-Continuous": {"maximized": "true"}}),
    "empty-groups": b"[MainWindow]\n[Global]\n[SpecialFn]\n[SensorDb]\n[FQX]\n[MDI-Continuous]\n",
    "unknown-keys": ini({"MainWindow": {"unknown": "1", "size\\x": "@Size(1 2)"}, "Nowhere": {"a/b/c": "d"},
                         "General": {"MainWindow%2Fsize": "@Size(10 10)"}}),
    "many-sensors": ini({"SensorDb": {f"sdb.val{i}.{k}": v for i in range(200)
                                      for k, v in (("type", "ZRM-Z81"), ("serial", f"{100000 + i}"),
                                                   ("host", "" if i % 2 else f"10.0.0.{i % 250}"),
                                                   ("alias", f"S{i}"))}}),
    "not-utf8": b"[Global]\nmisc.sens.type=\xff\xfe\x80ZRM\nmisc.sens.serial=\xc3\x28\n[\xe2\x82]\nx=\xf0\x9f\n",
    "empty": b"",
}

OUT.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (OUT / name).write_bytes(data)
