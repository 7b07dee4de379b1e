"""ext_palmapper's rows of bench/ratios.py: the module against its copy bounds, the mapping
alone and a plain loop, and what limits a missed target."""


def module_rows(t, kit):
    for kind in ("double", "uint8", "uint16"):
        for side in (2000, 4000, 8000):
            case = f"{kind}_{side}^2_P256"
            m, b = kit.copy_rows("ext_palmapper", case, "copy_bound", "copy bound", "bound", "the result",
                             with_creation=True, with_own_time=False)
            kernel = t.get(f"ext_palmapper/{case}/kernel")
            if kernel and b:  # the mapping alone, without the host's creation of the result
                kit.modules.add(f"ext_palmapper {case}: copy bound / mapping alone", b / kernel, None,
                            detail=f"mapping {kit.fmt_time(kernel)}")
            loop = t.get(f"ext_palmapper/{case}/one_pass_loop")
            if m and loop:
                kit.modules.add(f"ext_palmapper {case}: plain one-pass loop / module", loop / m, 1.0,
                            detail=f"loop {kit.fmt_time(loop)}")
        kit.per_unit("ext_palmapper", [(f"{kind}_{s}^2_P256", s * s) for s in (2000, 4000, 8000)])
    for colours in (2, 16, 4096, 65536):
        case = f"uint16_4000^2_P{colours}"
        m, b = t.get(f"ext_palmapper/{case}/module"), t.get(f"ext_palmapper/{case}/copy_bound")
        if m and b:
            kit.modules.add(f"ext_palmapper {case}: copy bound / module", b / m, None, detail=f"module {kit.fmt_time(m)}")


FRESH_COPY_BOUND = ("ext_palmapper: the M-by-N-by-3 uint8 result's bytes copied from the index image's data (repeated "
                    "where the image holds fewer than 3 bytes per pixel).")
FRESH_COPY_READS = "ext_palmapper: X streamed once"
TUNING_NOTES = [
    "ext_palmapper, AVX2 variant: software prefetch of X 8 KiB ahead. On large images the double and uint16 "
    "paths ran 15-30% faster with it, the byte path up to 10%.",
]


def fresh_copy_rows(t, kit):
    for kind, index_bytes in (("double", 8), ("uint8", 1), ("uint16", 2)):
        for side in (2000, 4000, 8000):
            case = f"{kind}_{side}^2_P256"
            r = kit.fresh_copy_row("ext_palmapper", case, 0.8 if side == 8000 else None, "read_image", "read of X")
            if r and r["missed"]:
                kit.misses.append(ext_palmapper_miss(case, side, index_bytes, r, kit.fmt_time))


def ext_palmapper_miss(case, side, index_bytes, r, fmt_time):
    """Explains a missed ext_palmapper target by the read of X, or says there is none."""
    x, b, mod = r["extra"], r["bound"], r["module"]
    pixels = side * side
    if not x:
        return f"ext_palmapper {case}: no read figure in this run."
    text = (f"ext_palmapper {case}: X holds {index_bytes} B per pixel ({index_bytes * pixels / 1e6:.0f} MB), the "
            f"result 3 B. Streaming X once alone takes {fmt_time(x)}, {x / mod:.0%} of the module's "
            f"{fmt_time(mod)}; ")
    if index_bytes > 3:
        text += (f"the bound reads only 3 B per pixel, the module must read all {index_bytes}: bound plus that "
                 f"read, {fmt_time(b)} + {fmt_time(x)}, allows {b / (b + x):.2f} at most "
                 f"(memory bandwidth; target {r['target']:g}, measured {r['ratio']:.2f}).")
    else:
        text += (f"bound plus that read allows {b / (b + x):.2f} (target {r['target']:g}, measured "
                 f"{r['ratio']:.2f}). ")
        if b / (b + x) >= r["target"]:
            text += ("No physical limit stops it: the reads do not explain the gap. The module writes the "
                     "planes with plain stores, which on a result larger than the cache read every line "
                     "before writing it; memcpy writes such sizes with streaming stores.")
    return text
