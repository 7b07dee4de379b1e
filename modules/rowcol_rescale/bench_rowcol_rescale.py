"""rowcol_rescale's rows of bench/ratios.py: the module against a memcpy of S's arrays and
against its fresh-copy bound, and what limits a missed target."""


def module_rows(t, kit):
    for pattern in ("banded", "random_rows"):
        for kind in ("real", "complex"):
            for n in (500, 1000, 2000):
                kit.copy_rows("rowcol_rescale", f"{pattern}_{n}k/{kind}", "memcpy", "memcpy of S's arrays", "memcpy", "T",
                          with_creation=n == 2000, with_own_time=True)
            kit.per_unit("rowcol_rescale", [(f"{pattern}_{n}k/{kind}", 10 * n * 1000) for n in (500, 1000, 2000)])


FRESH_COPY_BOUND = "rowcol_rescale: T's column pointers, row indices and values (and imaginary parts) copied from S's."
FRESH_COPY_READS = "rowcol_rescale: d1 gathered at S's row indices"
TUNING_NOTES = [
    "rowcol_rescale, streaming path: fetching the row factors d1[row] 256 entries ahead. Random rows, "
    "interleaved runs on a busy machine: 2e6 rows (a 16 MB d1) 1.5-2x faster, 5e5 rows unchanged within "
    "the noise.",
]


def fresh_copy_rows(t, kit):
    for pattern, target in (("banded", 0.9), ("random_rows", 0.35)):
        for kind in ("real", "complex"):
            for n in (500, 1000, 2000):
                case = f"{pattern}_{n}k/{kind}"
                r = kit.fresh_copy_row("rowcol_rescale", case, target, "row_gather", "gather of d1")
                if r and r["missed"]:
                    kit.misses.append(rescale_miss(case, n * 1000, r, kit.fmt_time))


def rescale_miss(case, m, r, fmt_time):
    """Explains a missed rowcol_rescale target by the gather of d1, or says there is none."""
    g, b, mod = r["extra"], r["bound"], r["module"]
    if not g:
        return f"rowcol_rescale {case}: no gather figure in this run."
    reachable = b / (b + g)
    entries = 10 * m
    text = (f"rowcol_rescale {case}: d1 ({8 * m / 1e6:.0f} MB) is read at S's row indices. Gathered alone it "
            f"takes {fmt_time(g)} ({g / entries * 1e9:.1f} ns per entry), {g / mod:.0%} of the module's "
            f"{fmt_time(mod)}; bound plus gather, {fmt_time(b)} + {fmt_time(g)}, would allow {reachable:.2f} "
            f"if nothing overlapped (target {r['target']:g}, measured {r['ratio']:.2f}). ")
    if case.startswith("random_rows"):
        text += ("The rows are random: where d1 does not stay in cache each entry waits on a memory access, "
                 "and the core keeps only so many in flight (memory latency); in the module the streamed "
                 "arrays also push d1's lines out of the cache, so its gather costs more than alone.")
    else:
        copied = entries * (24 if case.endswith("complex") else 16) + 8 * (m + 1)
        text += (f"No physical limit stops it: the module moves the copy's bytes plus d1 and d2 "
                 f"({16 * m / copied:.0%} more), read in order; the rest of the gap is the module's own work.")
    return text
