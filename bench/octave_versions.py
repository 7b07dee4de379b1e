#!/usr/bin/env python3
"""One table of the Octave benchmark across Octave versions.

    octave_versions.py VERSION=FILE... > table.md

Each FILE is the Markdown table bench/octave_bench.m prints, measured in one
run on one machine under the Octave VERSION names. The result has one row per
comparison: the target, then per version the speed-up of the module over the
expression a user would write (alternative / module), marked where it misses
the target. The expressions change speed between Octave versions; the
modules' own code does not.
"""
import sys


def table_rows(path, columns):
    """The cells of each row of the Markdown table in path with at least `columns` cells,
    header and rule left out, in the order of the file."""
    with open(path, encoding="utf-8") as stream:
        for line in stream:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) >= columns and cells[0] not in ("comparison", "") and not cells[0].startswith("---"):
                yield cells


def rows_of(path):
    """comparison -> (ratio, target, met), in the order of the file."""
    return {cells[0]: (cells[3], cells[4], cells[5]) for cells in table_rows(path, 6)}


def main(arguments):
    versions = []
    for argument in arguments:
        version, _, path = argument.partition("=")
        if not path:
            sys.exit(f"octave_versions.py: expected VERSION=FILE, got {argument!r}")
        versions.append((version, rows_of(path)))
    if not versions:
        sys.exit("octave_versions.py: no tables given")
    comparisons = []
    for _, rows in versions:
        comparisons += [c for c in rows if c not in comparisons]
    header = ["comparison", "target"] + [f"Octave {v}" for v, _ in versions]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for comparison in comparisons:
        target = next((rows[comparison][1] for _, rows in versions if comparison in rows), "-")
        cells = [comparison, target]
        for _, rows in versions:
            ratio, _, met = rows.get(comparison, ("-", "-", "-"))
            cells.append(f"{ratio} (missed)" if met == "missed" else ratio)
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1:])
