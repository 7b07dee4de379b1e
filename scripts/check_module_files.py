#!/usr/bin/python3
"""Checks module files as a host meets them, from their dynamic symbol,
export and import tables, whether ELF (.mexa64) or PE (.mexw64 DLLs):

- each exports exactly mexFunction and mexfilerequiredapiversion;
- each name it takes from libmx or libmex is one that MATLAB's libraries
  export (the lists in API_DIR, one name a line; a version suffix such as
  "@@v7.3" is ignored), and everything else comes from the system's C
  library: an ELF file needs only libmx.so, libmex.so (by those plain
  names), libc.so.6 and libm.so.6, a DLL imports only from libmx.dll,
  libmex.dll and Windows' own DLLs (no MinGW runtime DLL: a host ships none);
- with --no-run-path, an ELF file has no run path (a file installed as it
  is, whose host has loaded libmx and libmex before it);
- with --glibc-max X.Y, no symbol of an ELF file needs a GLIBC_ version
  above X.Y (the oldest C library the file is to load with).

With --exports-only just the exports are checked: a sanitized module takes
the sanitizer runtimes' names from the program that loads it.

    check_module_files.py [--exports-only] [--no-run-path] [--no-debug-sections]
                          [--glibc-max X.Y] [--also-export NAME] API_DIR MODULE_FILE...

The tables are read with pyelftools and pefile, which Debian packages for
its own Python (/usr/bin/python3): python3-pyelftools, python3-pefile.
"""
import argparse
import os
import re
import sys

try:
    import pefile
    from elftools.common.exceptions import ELFError
    from elftools.elf.dynamic import DynamicSection
    from elftools.elf.elffile import ELFFile
    from elftools.elf.gnuversions import GNUVerDefSection, GNUVerNeedSection, GNUVerSymSection
    from elftools.elf.sections import SymbolTableSection
except ImportError as error:
    sys.exit(f"check_module_files: {sys.executable} cannot read ELF and PE tables ({error}): run this with a "
             "Python that has pyelftools and pefile, such as Debian's /usr/bin/python3 with the packages "
             "python3-pyelftools and python3-pefile (bash scripts/setup.sh installs them)")

ENTRY_POINTS = {"mexFunction", "mexfilerequiredapiversion"}

# Libraries every host system has: for ELF the C and maths libraries, for
# Windows the kernel and the C runtime (the old msvcrt.dll or the universal
# one, reached through its api-ms-win-crt-* sets).
ELF_LIBRARIES = re.compile(r"libmx\.so|libmex\.so|libc\.so\.6|libm\.so\.6")
SYSTEM_DLL = re.compile(r"(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll")

# Symbols another file may see: global, weak and GNU-unique ones (STB_LOOS).
VISIBLE_BINDINGS = {"STB_GLOBAL", "STB_WEAK", "STB_LOOS"}


class Checker:
    def __init__(self, api_dir, exports_only, no_run_path, glibc_max, also_export=(), no_debug_sections=False):
        self.mx = names_in(os.path.join(api_dir, "libmx-exports.txt"))
        self.mex = names_in(os.path.join(api_dir, "libmex-exports.txt"))
        self.exports_only = exports_only
        self.no_run_path = no_run_path
        self.glibc_max = glibc_max
        self.exports = ENTRY_POINTS | set(also_export)
        self.export_names = ["mexFunction", "mexfilerequiredapiversion", *sorted(set(also_export))]
        self.no_debug_sections = no_debug_sections
        self.failed = False

    def fail(self, text):
        print(f"check_module_files: {text}", file=sys.stderr)
        self.failed = True

    def check_exports(self, name, exports):
        if set(exports) != self.exports:
            self.fail(f"{name} exports [{' '.join(sorted(set(exports)))}], "
                      f"not exactly {' and '.join(self.export_names)}")

    def check_debug_sections(self, name, sections):
        debug = [section for section in sections if section.startswith(".debug")]
        if self.no_debug_sections and debug:
            self.fail(f"{name} carries debug sections: {' '.join(debug)}")

    def check_elf(self, path, name):
        with open(path, "rb") as stream:
            elf = ELFFile(stream)
            symbols = dynamic_symbols(elf)
            needed, run_paths = dynamic_entries(elf)
            self.check_debug_sections(name, [section.name for section in elf.iter_sections()])
        self.check_exports(name, [s.name for s in symbols if s.defined and s.binding in VISIBLE_BINDINGS])
        if self.exports_only:
            return
        # A strong import is the C library's (versioned GLIBC_...) or MATLAB's.
        unknown = {s.name for s in symbols if not s.defined and s.binding != "STB_WEAK"
                   and not s.version.startswith("GLIBC_")} - self.mx - self.mex
        if unknown:
            self.fail(f"{name} imports what MATLAB's libmx and libmex do not export: {' '.join(sorted(unknown))}")
        for library in needed:
            if not ELF_LIBRARIES.fullmatch(library):
                self.fail(f"{name} needs {library}, which a host does not provide as such")
        if self.no_run_path and run_paths:
            self.fail(f"{name} has a run path: {' '.join(run_paths)}")
        if self.glibc_max:
            too_new = sorted({f"{s.version} ({s.name})" for s in symbols
                              if glibc_version(s.version) > self.glibc_max})
            if too_new:
                limit = ".".join(map(str, self.glibc_max))
                self.fail(f"{name} needs a C library above GLIBC_{limit}: {' '.join(too_new)}")

    def check_pe(self, path, name):
        pe = pefile.PE(path, fast_load=True)
        pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY[d] for d in (
            "IMAGE_DIRECTORY_ENTRY_EXPORT", "IMAGE_DIRECTORY_ENTRY_IMPORT", "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT")])
        self.check_debug_sections(name, pe_section_names(pe, path))
        exported = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
        self.check_exports(name, [s.name.decode() for s in (exported.symbols if exported else []) if s.name])
        if self.exports_only:
            return
        # Delay-loaded DLLs count too: a host must provide them all the same.
        tables = getattr(pe, "DIRECTORY_ENTRY_IMPORT", []) + getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])
        if not tables:
            self.fail(f"{name}: no import table found")
        for table in tables:
            dll = table.dll.decode()
            allowed = {"libmx.dll": self.mx, "libmex.dll": self.mex}.get(dll.lower())
            if allowed is None:
                if not SYSTEM_DLL.fullmatch(dll.lower()):
                    self.fail(f"{name} imports from {dll}, which a Windows host does not provide")
                continue
            # An import by ordinal names nothing MATLAB's list could vouch for.
            unknown = {i.name.decode() if i.name else f"ordinal {i.ordinal}" for i in table.imports} - allowed
            if unknown:
                self.fail(f"{name} imports from {dll} what MATLAB's {dll} does not export: {' '.join(sorted(unknown))}")

    def check(self, path):
        name = os.path.basename(path)
        with open(path, "rb") as stream:
            magic = stream.read(4)
        try:
            if magic == b"\x7fELF":
                self.check_elf(path, name)
            elif magic[:2] == b"MZ":
                self.check_pe(path, name)
            else:
                self.fail(f"{name}: neither ELF nor PE")
        except (ELFError, pefile.PEFormatError) as error:
            self.fail(f"{name}: cannot read its tables: {error}")


class DynamicSymbol:
    def __init__(self, symbol, version):
        self.name = symbol.name
        self.defined = symbol["st_shndx"] != "SHN_UNDEF"
        self.binding = symbol["st_info"]["bind"]
        self.version = version


def dynamic_symbols(elf):
    """The dynamic symbol table (less the null symbol at 0), each symbol with
    the name of its version ("" for none)."""
    sections = list(elf.iter_sections())
    table = next((s for s in sections if isinstance(s, SymbolTableSection) and s["sh_type"] == "SHT_DYNSYM"), None)
    if table is None:
        return []
    versions = {}
    for section in sections:
        if isinstance(section, GNUVerNeedSection):
            for _, auxiliaries in section.iter_versions():
                versions.update((aux["vna_other"], aux.name) for aux in auxiliaries)
        elif isinstance(section, GNUVerDefSection):
            for definition, auxiliaries in section.iter_versions():
                versions[definition["vd_ndx"]] = next(auxiliaries).name
    version_table = next((s for s in sections if isinstance(s, GNUVerSymSection)), None)
    symbols = []
    for index in range(1, table.num_symbols()):
        # Indexes 0 and 1 (pyelftools names them: local, global) carry no
        # version; bit 15 marks a hidden one.
        ndx = version_table.get_symbol(index)["ndx"] if version_table else 0
        ndx = ndx & 0x7FFF if isinstance(ndx, int) else 0
        version = versions.get(ndx, "") if ndx >= 2 else ""
        symbols.append(DynamicSymbol(table.get_symbol(index), version))
    return symbols


def dynamic_entries(elf):
    """The needed libraries and run paths (RPATH, RUNPATH) of the dynamic section."""
    needed, run_paths = [], []
    for section in elf.iter_sections():
        if isinstance(section, DynamicSection):
            for tag in section.iter_tags():
                kind = tag.entry.d_tag
                if kind == "DT_NEEDED":
                    needed.append(tag.needed)
                elif kind in ("DT_RPATH", "DT_RUNPATH"):
                    run_paths.append(f"{kind[3:]} {tag.rpath if kind == 'DT_RPATH' else tag.runpath}")
    return needed, run_paths


def pe_section_names(pe, path):
    """Section names of a PE file; a name longer than eight bytes is "/N", the
    offset of the full name in the COFF string table after the symbols."""
    strings_at = pe.FILE_HEADER.PointerToSymbolTable + 18 * pe.FILE_HEADER.NumberOfSymbols
    with open(path, "rb") as stream:
        data = stream.read()
    names = []
    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode("latin-1")
        if name.startswith("/") and name[1:].isdigit() and pe.FILE_HEADER.PointerToSymbolTable:
            start = strings_at + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode("latin-1")
        names.append(name)
    return names


def glibc_version(version):
    """(major, minor) of a GLIBC_X.Y[.Z] version name, (0, 0) for any other."""
    match = re.fullmatch(r"GLIBC_(\d+)\.(\d+)(?:\.\d+)?", version)
    return (int(match[1]), int(match[2])) if match else (0, 0)


def names_in(path):
    with open(path) as f:
        return {line.split("@", 1)[0].strip() for line in f if line.strip()}


def main():
    parser = argparse.ArgumentParser(description="Checks module files' export and import tables.")
    parser.add_argument("--exports-only", action="store_true")
    parser.add_argument("--no-run-path", action="store_true")
    parser.add_argument("--glibc-max", type=lambda v: tuple(int(p) for p in v.split(".")), metavar="X.Y")
    # The Octave flavour's files also export the MEX file version an Octave
    # wants, where it wants one.
    parser.add_argument("--also-export", action="append", default=[], metavar="NAME")
    parser.add_argument("--no-debug-sections", action="store_true")
    parser.add_argument("api_dir")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    checker = Checker(args.api_dir, args.exports_only, args.no_run_path, args.glibc_max, args.also_export,
                      args.no_debug_sections)
    for path in args.files:
        checker.check(path)
    if checker.failed:
        sys.exit(1)
    print(f"check_module_files: {len(args.files)} module files export the two entry functions"
          + "".join(f" and {name}" for name in args.also_export)
          + ("" if args.exports_only else " and import only what a host provides"))


if __name__ == "__main__":
    main()
