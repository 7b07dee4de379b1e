#!/usr/bin/env python3
"""Module call times of the installed package over an earlier package's.

    octave_against_earlier.py VERSION=TABLE:EARLIER_TABLE... > table.md

Each TABLE is the Markdown table bench/octave_bench.m prints, measured on the
installed package, and EARLIER_TABLE the same measured on an earlier package
in the same Octave VERSION, right after (bench/octave_installed.sh). One row
per comparison, one column per version: this package's module call time over
the earlier one's (below 1 is faster).
"""
import sys

from octave_versions import table_rows


def module_times(path):
    """comparison -> module call time (ms), in the order of the file."""
    return {cells[0]: float(cells[1]) for cells in table_rows(path, 2) if is_number(cells[1])}


def is_number(text):
    """Whether a cell holds a time (rows of peak memory hold none)."""
    try:
        float(text)
    except ValueError:
        return False
    return True


def main(arguments):
    versions = []
    for argument in arguments:
        version, _, paths = argument.partition("=")
        now, _, earlier = paths.partition(":")
        if not earlier:
            sys.exit(f"octave_against_earlier.py: expected VERSION=TABLE:EARLIER_TABLE, got {argument!r}")
        versions.append((version, module_times(now), module_times(earlier)))
    if not versions:
        sys.exit("octave_against_earlier.py: no tables given")
    comparisons = []
    for _, now, _ in versions:
        comparisons += [c for c in now if c not in comparisons]
    header = ["comparison"] + [f"Octave {v}" for v, _, _ in versions]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for comparison in comparisons:
        cells = [comparison]
        for _, now, earlier in versions:
            if comparison in now and earlier.get(comparison):
                cells.append(f"{now[comparison] / earlier[comparison]:.2f}")
            else:
                cells.append("-")
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1:])
