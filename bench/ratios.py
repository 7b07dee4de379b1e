#!/usr/bin/env python3
"""Turns the benchmark medians of one run into the Markdown table of ratios.

Usage: ratios.py RESULTS_DIR > bench/RESULTS.md
       ratios.py --earlier RESULTS_DIR     (the comparison with the earlier kernels alone)
RESULTS_DIR holds the JSON files of bench_kernels and bench_modules (medians
of repeated runs), earlier/kernels.json (ours and the earlier commit's
kernels, interleaved, optional), octave_versions.md (the Octave script's
ratios per Octave version, optional), octave.md (the Octave script's rows,
optional) and machine.txt (written by scripts/bench.sh).
"""
import runpy
import types
import json
import pathlib
import re
import sys


def load_medians(folder):
    """name -> median real time in seconds, name -> counters, and one context."""
    times, counters, context = {}, {}, {}
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    for path in sorted(folder.glob("*.json")):
        data = json.loads(path.read_text())
        context = context or data.get("context", {})
        for b in data["benchmarks"]:
            if b.get("aggregate_name") != "median" or b.get("error_occurred"):
                continue
            name = b["run_name"]
            times[name] = b["real_time"] * scale[b["time_unit"]]
            counters[name] = {k: v for k, v in b.items() if isinstance(v, (int, float))}
    return times, counters, context


# Ours / the earlier commit's kernel, by minimum, at most: 1 is "no slower",
# the rest is what separates two runs of the same code on a shared machine.
EARLIER_TARGET = 1.03


def earlier_section(folder):
    """The table of our kernels against the earlier commit's, by minimum and
    by median over interleaved repetitions, from earlier/kernels.json."""
    path = folder / "earlier" / "kernels.json"
    if not path.exists():
        return []
    data = json.loads(path.read_text())
    label = data.get("context", {}).get("earlier_kernels", "")
    title = f"### Against the kernels of {label}"
    if not label or label.startswith("none"):
        reason = label.split(":", 1)[1].strip() if ":" in label else "not built"
        return ["### Against an earlier commit's kernels", "", f"Not compared: {reason}.", ""]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    stats, same, reps = {}, {}, 0
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate" or b.get("error_occurred"):
            continue
        stats[(b["run_name"], b["aggregate_name"])] = b["real_time"] * scale[b["time_unit"]]
        if "same_bits" in b:
            same[b["run_name"]] = b["same_bits"]
        reps = max(reps, b.get("repetitions", 0))
    rows = []
    for name in sorted({n.rsplit("/", 1)[0] for n, _ in stats if n.endswith("/earlier")}):
        ours_min, then_min = stats.get((name + "/tintora", "min")), stats.get((name + "/earlier", "min"))
        ours_med, then_med = stats.get((name + "/tintora", "median")), stats.get((name + "/earlier", "median"))
        if not (ours_min and then_min and ours_med and then_med):
            continue
        by_min = ours_min / then_min
        verdict = "met" if by_min <= EARLIER_TARGET else "**missed**"
        bits = {1: "yes", 0: "**no**"}.get(same.get(name + "/earlier"), "-")
        rows.append(f"| {name} | {by_min:.2f} | {ours_med / then_med:.2f} | <= {EARLIER_TARGET:g} | {verdict} | {bits} "
                    f"| ours {fmt_time(ours_min)}, then {fmt_time(then_min)} |")
    return [title, "",
            f"The same kernels built from the sources of {label} into the same program, on the same arrays. "
            f"Ratio = our time / its time, by the minimum and by the median of {reps} repetitions (each the mean "
            f"time of one repetition's calls), the repetitions of all these pairs interleaved at random. "
            "1.00 or less is no slower; the target allows what separates two runs of the same code here. On "
            "matrices held in the caches, where the linker happens to place the same code can move its time by "
            "up to about 10 %. Same bits: both results compared bit for bit.", "",
            "| kernel/matrix | ours / then, by minimum | by median | target (minimum) | verdict | same bits "
            "| times (minimum) |",
            "|---|---|---|---|---|---|---|"] + rows + [""]


def fmt_time(seconds):
    if seconds >= 1e-1:
        return f"{seconds * 1e3:.0f} ms"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.2f} ms"
    return f"{seconds * 1e6:.1f} us"


class Table:
    def __init__(self, title, note=""):
        self.title, self.note, self.rows = title, note, []

    def add(self, what, ratio, target=None, higher_is_better=True, detail=""):
        if target is None:
            verdict = "-"
            goal = "-"
        else:
            ok = ratio >= target if higher_is_better else ratio <= target
            verdict = "met" if ok else "**missed**"
            goal = (">= " if higher_is_better else "<= ") + f"{target:g}"
        self.rows.append(f"| {what} | {ratio:.2f} | {goal} | {verdict} | {detail} |")

    def render(self):
        out = [f"### {self.title}", ""]
        if self.note:
            out += [self.note, ""]
        out += ["| comparison | ratio | target | verdict | times (median) |", "|---|---|---|---|---|"]
        return "\n".join(out + self.rows + [""])


def kernel_tables(t, c):
    product = Table(
        "Symmetric product from the lower half (lower_symmetric_multiply)",
        "Bound: 16 B per stored entry + 24 B per row, streamed by `read` (four interleaved streams) "
        "in the same run; ratio = bound time / kernel time. Peer ratios = their time / ours. librsb: one thread, its autotuned layout, "
        "the fastest of four subdivision multipliers (0.5, 1, 2, 4); its build and tuning, done once before "
        "timing, are listed apart. x and y start 16 bytes into their own pages, as a host's large arrays do; "
        "in `_shifted` y starts 2 KiB further (a heap's arbitrary placement). Where the arrays lie relative "
        "to each other moves the other contenders' times on the cache-resident matrix by up to 2x from run "
        "to run; ours reads ahead of its stores and stays within about 20%.")
    solves = Table("Triangular solves", "Ratio = Eigen's time / ours, and bound (same bytes streamed) / ours.")
    for name in sorted({n.rsplit("/", 1)[0] for n in t if n.startswith("lower_symmetric_multiply/")}):
        case = name.split("/", 1)[1]
        ours = t.get(name + "/tintora")
        if ours is None:
            continue
        stencil = case.startswith("stencil")
        detail = f"ours {fmt_time(ours)}"
        if name + "/read" in t:
            product.add(f"{case}: bound / ours", t[name + "/read"] / ours, 0.85 if stencil else None,
                        detail=f"{detail}, read {fmt_time(t[name + '/read'])}")
        if name + "/librsb" in t:
            k = c.get(name + "/librsb", {})
            product.add(f"{case}: librsb (best layout) / ours", t[name + "/librsb"] / ours, 1.0,
                        detail=f"librsb {fmt_time(t[name + '/librsb'])} (subdivision {k.get('subdivision', 0):g}; "
                               f"build and tuning {k.get('build_s', 0):.2f} s)")
        if name + "/eigen" in t:
            product.add(f"{case}: Eigen (64-bit indices, same arrays) / ours", t[name + "/eigen"] / ours, 1.2,
                        detail=f"Eigen {fmt_time(t[name + '/eigen'])}")
        if name + "/eigen_int32" in t:
            product.add(f"{case}: Eigen (its default 32-bit indices) / ours", t[name + "/eigen_int32"] / ours, None,
                        detail=f"Eigen {fmt_time(t[name + '/eigen_int32'])}")
        if name + "/straightforward" in t:
            product.add(f"{case}: straightforward loop / ours", t[name + "/straightforward"] / ours, None,
                        detail=f"loop {fmt_time(t[name + '/straightforward'])}")
    for name in sorted({n.rsplit("/", 1)[0] for n in t if n.startswith("solve_")}):
        ours = t.get(name + "/tintora")
        if ours is None:
            continue
        if name + "/eigen" in t:
            solves.add(f"{name}: Eigen / ours", t[name + "/eigen"] / ours, None,
                       detail=f"ours {fmt_time(ours)}, Eigen {fmt_time(t[name + '/eigen'])}")
        if name + "/read" in t:
            solves.add(f"{name}: bound / ours", t[name + "/read"] / ours, None)
    return [product, solves]


# The Octave tables beside octave.md that a run may have written: file, heading, what it shows.
OCTAVE_TABLES = [
    ("octave_versions.md", "### Across Octave versions",
     "The same script under each Octave of the hosts matrix, in this one run on this machine "
     "(`scripts/bench_octave_hosts.sh`): alternative / module, the speed-up of each module "
     "over the expression a user would write. The modules' code is the same in every column; "
     "the expressions' speed is Octave's."),
    ("octave_package.md", "### What the installed package costs",
     "Per Octave, from `bench/octave_package_ratios.m` in the same run: the installed package "
     "against the build's module files, and a call on tiny arguments (n = 10) against an empty "
     "MEX file given the same arguments (the least a call can cost; a MEX file that only "
     "creates its result costs about 1.3 times as much in Octave 7.3). Where an earlier "
     "package was installed beside it, the package against that one. Matrices: the 1-D "
     "Laplacian and its lower half. Ratios by the minimum over 25 interleaved rounds, fresh "
     "copies of the module files for every row; below 1 is faster."),
    ("octave_against_earlier.md", "### Against the earlier package",
     "Each module call's time on the installed package over its time on the earlier package "
     "installed in the same Octave, measured right after it in another process (medians; not "
     "interleaved): below 1 is faster. Rows with results of tens of megabytes depend on whether "
     "a process's allocator hands out fresh pages or reuses freed ones, and swing by large "
     "factors between processes."),
]


def load_parts():
    """Each module's part, modules/<name>/bench_<name>.py, in the order of the module list. A part
    may define module_rows(t, kit) (rows of the modules' and the growth tables), fresh_copy_rows(t,
    kit) (rows against the fresh-copy bound), FRESH_COPY_BOUND and FRESH_COPY_READS (what its bound
    copies and what it reads beyond, for the note) and TUNING_NOTES."""
    root = pathlib.Path(__file__).resolve().parent.parent / "modules"
    names = re.findall(r"^tintora_module\((\w+)", (root / "list.cmake").read_text(), re.M)
    parts = []
    for name in names:
        path = root / name / f"bench_{name}.py"
        if path.exists():
            parts.append(types.SimpleNamespace(**runpy.run_path(str(path))))
    return parts


class ModuleKit:
    """What a module's part adds its rows with: the tables, and the rows every module shares."""

    fmt_time = staticmethod(fmt_time)

    def __init__(self, t):
        self.t = t
        self.modules = Table("Modules through the stand-in host (whole call: checks, result creation, compute)",
                             "The copy bounds here are plain memcpys into warm memory, without the result's "
                             "creation; shown for information beside the fresh-copy bounds above.")
        self.growth = Table("Linear growth: time per unit of work at three sizes (ratio = per-unit time / that of "
                            "the smallest)")
        self.fresh_rows, self.misses = [], []

    def per_unit(self, prefix, units):
        """Adds growth rows for the cases `units` (case -> units of work)."""
        base = None
        for case, count in units:
            name = f"{prefix}/{case}/module"
            if name not in self.t:
                continue
            each = self.t[name] / count
            base = base or each
            self.growth.add(f"{prefix} {case}", each / base, None, detail=f"{each * 1e9:.2f} ns per unit")

    def copy_rows(self, module, case, bound_key, bound_name, detail_name, result_name, with_creation,
                  with_own_time):
        """The module's whole call against a copy of the same bytes; where the host's creation
        of the result was timed, that share of the call, and the module's own time. Returns the
        module's and the copy's times."""
        t = self.t
        m, b = t.get(f"{module}/{case}/module"), t.get(f"{module}/{case}/{bound_key}")
        if m and b:
            self.modules.add(f"{module} {case}: {bound_name} / module", b / m, None,
                             detail=f"module {fmt_time(m)}, {detail_name} {fmt_time(b)}")
        c = t.get(f"{module}/{case}/result_creation")
        if m and b and c and with_creation:
            short = bound_name.split(" of ")[0]
            self.modules.add(f"{module} {case}: {short} / the host's creation of {result_name} alone", b / c, None,
                             detail=f"creation {fmt_time(c)}")
            if with_own_time:
                self.modules.add(f"{module} {case}: {short} / (module - creation of {result_name})", b / (m - c),
                                 None)
        return m, b

    def fresh_copy_row(self, module, case, target, extra_name, extra_label):
        """A row of the fresh-copy table; returns the figures, or None without them."""
        prefix = f"{module}/{case}"
        m, f = self.t.get(prefix + "/module"), self.t.get(prefix + "/fresh_copy")
        if not (m and f):
            return None
        ratio = f / m
        verdict, goal = "-", "-"
        if target is not None:
            verdict = "met" if ratio >= target else "**missed**"
            goal = f">= {target:g}"
        extra = self.t.get(prefix + "/" + extra_name)
        extra_text = f"{extra_label} {fmt_time(extra)}" if extra else "-"
        self.fresh_rows.append(f"| {module} {case} | {ratio:.2f} | {goal} | {verdict} | {fmt_time(m)} "
                               f"| {fmt_time(f)} | {extra_text} |")
        return {"module": m, "bound": f, "extra": extra, "ratio": ratio,
                "missed": target is not None and ratio < target, "target": target}


def module_tables(t, parts):
    kit = ModuleKit(t)
    for part in parts:
        if hasattr(part, "module_rows"):
            part.module_rows(t, kit)
    return [kit.modules, kit.growth]


def fresh_copy_section(t, parts):
    """The table of module calls against their fresh-copy bounds, and a note
    on each missed target naming the figure that limits it."""
    kit = ModuleKit(t)
    for part in parts:
        if hasattr(part, "fresh_copy_rows"):
            part.fresh_copy_rows(t, kit)
    if not kit.fresh_rows:
        return []
    bounds = " ".join(getattr(part, "FRESH_COPY_BOUND", "") for part in parts).split()
    reads = [part.FRESH_COPY_READS for part in parts if hasattr(part, "FRESH_COPY_READS")]
    out = ["### Fresh-copy bounds: the least any call returning a new array pays", "",
           "Fresh-copy bound: the stand-in host creates a result of the same kind and size (zero-filled), the "
           "result's bytes are copied into it with memcpy, and it is released, as the module call's result is. "
           + " ".join(bounds) + " Last column: what the module reads beyond the copy, alone "
           f"({'; '.join(reads)}).", ""]
    out += ["| case | fresh-copy bound / module | target | verdict | module | bound | limiting reads alone |",
            "|---|---|---|---|---|---|---|"] + kit.fresh_rows + [""]
    if kit.misses:
        out += ["Where a target is missed, the limit:", ""] + [f"- {m}" for m in kit.misses] + [""]
    return out


def bandwidth_line(t, c):
    read, copy = t.get("lower_symmetric_multiply/stencil7_104^3/read"), t.get("lower_symmetric_multiply/stencil7_104^3/memcpy")
    counters = c.get("lower_symmetric_multiply/stencil7_104^3/read", {})
    if not (read and copy and "bytes" in counters):
        return ""
    b = counters["bytes"]
    return (f"- streaming read (four streams, {b / 1e6:.0f} MB): {b / read / 1e9:.1f} GB/s; "
            f"memcpy of the same bytes: {b / copy / 1e9:.1f} GB/s one way, {2 * b / copy / 1e9:.1f} GB/s both directions counted")


# Effects measured once, when the code they explain was tuned; the comments
# in the code give the reasons and point here for the figures. The modules'
# own come from their parts (TUNING_NOTES).
TUNING_NOTES = [
    "Symmetric product: reading the next pair's row indices and values before the stores to y. Without it, "
    "the time on a matrix held in cache moved with where the arrays happened to lie, by up to 1.7x.",
    "Symmetric product into a freshly created (zero-filled) y: skipping the pass that zeroes y saves about a "
    "tenth of the product's time on a stencil matrix.",
    "Octave adapter, results made by Octave (zeros/spalloc through builtin) from 256 KiB of storage: per "
    "module call, direct / Octave-made time was 0.8-0.9 at 64 KiB; at 256 KiB 0.95-1.3 for full results "
    "and 1.2-1.4 for sparse ones; from 1 MiB 1.0-1.1 for full results the allocator can reuse, about 2 for "
    "those on fresh pages every call (tens of MB) and 1.5-2.2 for sparse ones; the direct route's two "
    "allocations at times cost ten times more as well.",
]


def main():
    if sys.argv[1] == "--earlier":
        print("\n".join(earlier_section(pathlib.Path(sys.argv[2]))))
        return
    folder = pathlib.Path(sys.argv[1])
    t, c, context = load_medians(folder)
    machine = (folder / "machine.txt").read_text().strip() if (folder / "machine.txt").exists() else ""
    fresh = c.get("memory/fresh_pages_64MiB/first_touch", {}).get("us_per_page")
    out = ["# Benchmark results", "",
           "Written by `bash scripts/bench.sh` (medians of repeated runs, pinned to one core; every ratio is "
           "taken from measurements of the same run). Targets: see the tables; `-` marks figures shown for "
           "information.", "", "## Machine", ""]
    out += [f"- {line}" for line in machine.splitlines() if line]
    line = bandwidth_line(t, c)
    if line:
        out.append(line)
    if fresh:
        out.append(f"- first write to a fresh 4 KiB page: {fresh:.2f} us per page (mapping, first touch and "
                   "unmapping; the module figures reuse warm memory and exclude it)")
    if context.get("load_avg"):
        out.append("- load average when the kernel benchmarks started: "
                   + ", ".join(f"{x:.2f}" for x in context["load_avg"]))
        if context["load_avg"][0] > 1.5:
            out.append("- other work (builds, tests, fuzzing, other benchmarks) ran on the machine during this "
                       "run and shared its cores and memory bandwidth: bandwidth-bound figures move by 10-30 % "
                       "between runs, and the Octave figures (one run, no interleaving) move most; ratios are from the same run, repetitions "
                       "interleaved at random for the kernels")
    out += ["", "## Stand-in host and C++", ""]
    parts = load_parts()
    tables = kernel_tables(t, c) + module_tables(t, parts)
    for table in tables[:2]:
        out.append(table.render())
    out += earlier_section(folder)
    out += fresh_copy_section(t, parts)
    for table in tables[2:]:
        out.append(table.render())
    out += ["### Notes: effects measured while tuning (not re-measured by this run)", ""]
    notes = TUNING_NOTES + [note for part in parts for note in getattr(part, "TUNING_NOTES", [])]
    out += [f"- {note}" for note in notes] + [""]
    octave = folder / "octave.md"
    page_note = ""
    if fresh and fresh > 5:  # Octave puts large results on fresh pages
        page_note = (f" Octave writes its large results onto fresh pages: at this run's {fresh:.1f} us per page, "
                     f"each MB of a new result spends {fresh * 256 / 1e3:.1f} ms in first touches alone, on both "
                     "sides of a comparison, which pulls the ratios of large results towards 1.")
    if octave.exists():
        out += ["## Octave", "",
                "One Octave run of `bench/octave_bench.m` on the installed package (`pkg install` of "
                "`build/package/`, as users get it). Where this Octave copies results on return, module "
                "call times include that copy for every result below 256 KiB (larger real results are made "
                "by Octave and not copied, and so are `rowcol_rescale`'s complex ones, whose Octave module "
                "file takes complex arrays as Octave keeps them); the module's own time is the stand-in host "
                "figure above." + page_note, "",
                octave.read_text().strip(), "",
                "![Speed-ups of the modules over the expressions, with their targets](../docs/octave_speedups.png)",
                ""]
        for name, heading, text in OCTAVE_TABLES:
            table = folder / name
            if table.exists():
                out += [heading, "", text, "", table.read_text().strip(), ""]
    else:
        out += ["## Octave", "", "Not run (no Octave module files in the build).", ""]
    print("\n".join(out))


if __name__ == "__main__":
    main()
