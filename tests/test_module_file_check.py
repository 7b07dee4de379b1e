#!/usr/bin/python3
"""The module-file check catches each fault it looks for: small module files
compiled here from fixtures/faulty_module.c, as ELF with the C compiler and
as PE with MinGW-w64's (those cases skipped, with a message, where it is not
installed), one fault each, must each fail with that fault's message and no
other; the faultless ones must pass.

    test_module_file_check.py CHECK_SCRIPT API_DIR SOURCE WORK_DIR
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys

MINGW = "x86_64-w64-mingw32"
GLIBC_217 = ["--glibc-max", "2.17"]

# name, format, macros of faulty_module.c, link options, check options,
# what the check must say (None: it passes). The faultless files pass the
# strictest options, so each faulty one fails for its own fault alone.
CASES = [
    ("accepted", "elf", [], [], ["--no-run-path", *GLIBC_217], None),
    ("extra_export", "elf", ["EXTRA_EXPORT"], [], [],
     "exports [mexFunction mexfilerequiredapiversion tintora_helper], not exactly"),
    ("missing_export", "elf", ["MISSING_EXPORT"], [], [], "exports [mexFunction], not exactly"),
    ("unlisted_import", "elf", ["UNLISTED_IMPORT"], [], [], "do not export: mxGetDoubles"),
    ("unlisted_import_exports_only", "elf", ["UNLISTED_IMPORT"], [], ["--exports-only"], None),
    ("foreign_library", "elf", [], ["-Wl,--no-as-needed", "-lstdc++"], [],
     "needs libstdc++.so.6, which a host does not provide"),
    ("rpath", "elf", [], ["-Wl,-rpath,/opt/lib", "-Wl,--disable-new-dtags"], ["--no-run-path"],
     "has a run path: RPATH /opt/lib"),
    ("runpath", "elf", [], ["-Wl,-rpath,/opt/lib", "-Wl,--enable-new-dtags"], ["--no-run-path"],
     "has a run path: RUNPATH /opt/lib"),
    ("new_glibc", "elf", ["NEW_GLIBC"], [], GLIBC_217, "above GLIBC_2.17: GLIBC_2.25 (getrandom)"),
    ("not_a_module", "text", [], [], [], "neither ELF nor PE"),
    ("debug_sections", "elf", [], ["-g"], ["--no-debug-sections"], "carries debug sections: .debug"),
    ("accepted", "pe", [], [], ["--no-run-path"], None),
    ("stripped", "pe", [], ["-s"], ["--no-debug-sections"], None),
    ("debug_sections", "pe", [], ["-g"], ["--no-debug-sections"], "carries debug sections: .debug"),
    ("extra_export", "pe", ["EXTRA_EXPORT"], [], [],
     "exports [mexFunction mexfilerequiredapiversion tintora_helper], not exactly"),
    ("missing_export", "pe", ["MISSING_EXPORT"], [], [], "exports [mexFunction], not exactly"),
    ("unlisted_import", "pe", ["UNLISTED_IMPORT"], [], [],
     "imports from libmx.dll what MATLAB's libmx.dll does not export: mxGetDoubles"),
    ("mex_name_from_mx", "pe", ["MEX_NAME_FROM_MX"], [], [],
     "imports from libmx.dll what MATLAB's libmx.dll does not export: mexErrMsgTxt"),
    ("foreign_library", "pe", ["FOREIGN_LIBRARY"], [], [],
     "imports from zlib1.dll, which a Windows host does not provide"),
    ("runtime_dll", "pe", ["RUNTIME_DLL"], ["-lpthread"], [],
     "imports from libwinpthread-1.dll, which a Windows host does not provide"),
]


def import_libraries(dlltool, work):
    """MinGW import libraries for the DLLs the PE fixtures take names from:
    libmx.dll (exporting more than MATLAB's does) and zlib1.dll."""
    made = []
    for dll, names in (("libmx.dll", ["mxGetM", "mxGetDoubles", "mexErrMsgTxt"]), ("zlib1.dll", ["zlibVersion"])):
        stem = os.path.join(work, dll[:-4])
        with open(stem + ".def", "w") as f:
            f.write(f"LIBRARY {dll}\nEXPORTS\n" + "".join(f"  {n}\n" for n in names))
        subprocess.run([dlltool, "-d", stem + ".def", "-l", stem + ".a"], check=True)
        made.append(stem + ".a")
    return made


def build(case, source, work, compilers):
    name, kind, macros, link, _, _ = case
    defines = [f"-D{m}" for m in macros]
    if kind == "text":
        path = os.path.join(work, name + ".mexa64")
        shutil.copyfile(source, path)
    elif kind == "elf":
        path = os.path.join(work, name + ".mexa64")
        subprocess.run([compilers["elf"], "-shared", "-fPIC", "-fvisibility=hidden", "-O1", *defines, "-o", path, source, *link, "-lm"],
                       check=True)
    else:
        path = os.path.join(work, name + ".mexw64")
        subprocess.run([compilers["pe"], "-shared", "-O1", *defines, "-o", path, source, *compilers["pe_imports"],
                        *link], check=True)
    return path


def run_case(case, check_script, api_dir, source, work, compilers):
    """(whether the check said what it should, a line saying what it said)."""
    name, kind, _, _, options, expected = case
    path = build(case, source, work, compilers)
    result = subprocess.run([sys.executable, check_script, *options, api_dir, path], capture_output=True, text=True)
    said = [line for line in result.stderr.splitlines() if line.strip()]
    if expected is None:
        right = result.returncode == 0 and not said
    else:
        right = result.returncode == 1 and len(said) == 1 and expected in said[0]
    label = f"{os.path.basename(path)} {' '.join(options)}".strip()
    if right:
        return True, f"ok   {label}: {said[0] if said else 'passes'}"
    return False, (f"FAIL {label}: expected {expected or 'a pass'!r}, got exit {result.returncode}:\n"
                   f"{result.stdout}{result.stderr}")


def main(check_script, api_dir, source, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    compilers = {"elf": shutil.which("cc") or shutil.which("gcc"), "pe": shutil.which(f"{MINGW}-gcc-posix")}
    dlltool = shutil.which(f"{MINGW}-dlltool")
    if not compilers["elf"]:
        sys.exit("test_module_file_check: no C compiler (cc) to build the ELF fixtures")
    cases = CASES
    if compilers["pe"] and dlltool:
        compilers["pe_imports"] = import_libraries(dlltool, work)
    else:
        print("test_module_file_check: PE cases skipped, MinGW-w64 is not installed (g++-mingw-w64-x86-64-posix)")
        cases = [c for c in CASES if c[1] != "pe"]
    # Four at a time: each case is a compile and a check of about a fifth of a second.
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda c: run_case(c, check_script, api_dir, source, work, compilers), cases))
    for _, line in results:
        print(line)
    wrong = sum(not right for right, _ in results)
    if wrong:
        sys.exit(f"test_module_file_check: {wrong} of {len(results)} cases wrong")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
