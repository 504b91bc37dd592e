#!/usr/bin/env python3
"""Reads a ';'-separated log file as a spreadsheet would and prints it as JSON.

readlog.py FILE MODE DECIMAL GROUP
  MODE "datalog": rows of date, interval end, min/max/avg per channel, status;
  MODE "chart":   a header row, then rows of numbers.
  DECIMAL, GROUP: the decimal and digit-group separators of the writer's locale.
Exits with 1 and a reason when the rows differ in their field count or a
number does not parse.
"""
import csv
import json
import sys


def number(text, decimal, group):
    text = text.strip()
    if group:
        text = text.replace(group, "")
    return float(text.replace(decimal, "."))


def main():
    name, mode, decimal, group = sys.argv[1:5]
    with open(name, newline="", encoding="utf-8") as stream:
        rows = [row for row in csv.reader(stream, delimiter=";") if row]
    counts = sorted({len(row) for row in rows})
    if len(counts) > 1:
        sys.exit("field counts differ: %s" % counts)
    result = {"fields": counts[0] if counts else 0, "header": [], "dates": [], "values": [], "status": []}
    try:
        if mode == "chart":
            result["header"] = [field.strip() for field in rows[0]] if rows else []
            for row in rows[1:]:
                result["values"].append([number(field, decimal, group) for field in row[:-1]])
        else:
            for row in rows:
                if row[-1].strip():
                    sys.exit("text after the last separator: %r" % row[-1])
                result["dates"].append(row[0].strip())
                result["values"].append([number(field, decimal, group) for field in row[1:-2]])
                result["status"].append(row[-2].strip())
    except ValueError as error:
        sys.exit("not a number: %s" % error)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
