#!/usr/bin/env python3
"""Checks the release in BUILD/release as a user meets it:

- SHA256SUMS names exactly the three artifacts, with their sums;
- the version and date show alike in Contents.m, the Octave package's
  DESCRIPTION and README.txt, and CHANGELOG.md's newest section is the version
  (below an "Unreleased" section, if there is one);
- the MATLAB bundle holds exactly the folder tintora/ with each module's
  .mexa64, .mexw64 and help file, Contents.m (second line
  "% Version <version> <dd-Mmm-yyyy>"), LICENSE and README.txt;
- each .mexa64 needs only libmx.so, libmex.so, libc and libm, has no run path
  and no symbol version above GLIBC_2.17; each .mexw64 passes the Windows
  module check (exports, imports);
- the module suites run against the unpacked files: the MATLAB flavour's
  (the tests ctest labels matlab, without the large ones) in this process's
  stand-in host, and the Windows suites under Wine from WINDOWS_BUILD.

    check_bundle.py SOURCE BUILD WINDOWS_BUILD
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

GLIBC_MAX = (2, 17)

failures = []


def fail(text):
    failures.append(text)
    print("check_bundle: FAIL " + text, file=sys.stderr)


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def cache_value(build, key):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith(key + ":"):
                return line.split("=", 1)[1].strip()
    sys.exit(f"check_bundle: {key} not in {build}/CMakeCache.txt")


def check_sums(release, names):
    with open(os.path.join(release, "SHA256SUMS")) as f:
        listed = dict(reversed(line.split("  ", 1)) for line in f.read().splitlines())
    if sorted(listed) != sorted(names):
        fail(f"SHA256SUMS lists {sorted(listed)}, not {sorted(names)}")
    for name, digest in listed.items():
        with open(os.path.join(release, name), "rb") as f:
            if hashlib.sha256(f.read()).hexdigest() != digest:
                fail(f"SHA256SUMS: wrong sum for {name}")


def check_members(archive, version, modules):
    expected = {"tintora/", "tintora/Contents.m", "tintora/LICENSE", "tintora/README.txt"}
    for m in modules:
        expected |= {f"tintora/{m}.m", f"tintora/{m}.mexa64", f"tintora/{m}.mexw64"}
    names = archive.namelist()
    if sorted(names) != sorted(expected):
        fail(f"bundle members: extra {sorted(set(names) - expected)}, missing {sorted(expected - set(names))}")
    contents = archive.read("tintora/Contents.m").decode().splitlines()
    version_line = rf"% Version {re.escape(version)} \d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{{4}}"
    if len(contents) < 2 or not re.fullmatch(version_line, contents[1]):
        fail(f"Contents.m's second line is not '% Version {version} <dd-Mmm-yyyy>': {contents[1:2]}")
        return ""
    date = contents[1].split()[-1]
    readme = archive.read("tintora/README.txt").decode()
    for word in [f"Tintora {version}", date, "R2017b", "glibc 2.17", "addpath", "savepath", "help Contents", *modules]:
        if word not in readme:
            fail(f"README.txt does not mention {word}")
    return date


def check_version_shown(source, release, version, bundle_date):
    """The version (from project() alone) and the date in every place a
    user reads them: Contents.m (checked above), the package's DESCRIPTION
    and the changelog's newest section, past the one collecting unreleased
    changes."""
    with tarfile.open(os.path.join(release, f"tintora-{version}.tar.gz")) as package:
        description = package.extractfile(f"tintora-{version}/DESCRIPTION").read().decode()
    day = time.strftime("%Y-%m-%d", time.strptime(bundle_date, "%d-%b-%Y"))
    for line in (f"Version: {version}", f"Date: {day}"):
        if line not in description.splitlines():
            fail(f"the Octave package's DESCRIPTION lacks '{line}'")
    with open(os.path.join(source, "CHANGELOG.md")) as f:
        sections = re.findall(r"^## (\S+)", f.read(), re.M)
    if sections[:1] == ["Unreleased"]:
        sections = sections[1:]
    if sections[:1] != [version]:
        fail(f"CHANGELOG.md's newest released section is {sections[:1]}, not {version}")


def check_glibc_versions(path):
    """No symbol version above GLIBC_2.17 (what the files need besides is the
    shared module-file check's business)."""
    versions = set(re.findall(r"\bGLIBC_(\d+)\.(\d+)(?:\.\d+)?\b", run(["objdump", "-T", path])))
    too_new = sorted(f"GLIBC_{a}.{b}" for a, b in versions if (int(a), int(b)) > GLIBC_MAX)
    if too_new:
        fail(f"{os.path.basename(path)} needs {too_new}, above GLIBC_2.17")


def check_module_files(source, objdump, files, label):
    """The shared check: exactly the two exports, only what a host provides,
    no run path."""
    result = subprocess.run(["bash", os.path.join(source, "scripts/check_module_files.sh"), "--no-run-path",
                             objdump, os.path.join(source, "matlab/api"), *files], capture_output=True, text=True)
    print(result.stdout.strip())
    if result.returncode != 0:
        fail(f"{label} module files: " + result.stderr)


def module_suites(build):
    """{executable: (working directory, [test names])} of the non-large tests
    ctest runs on the MATLAB flavour's module files."""
    listing = json.loads(run(["ctest", "-N", "-L", "matlab", "-LE", "large", "--show-only=json-v1"], cwd=build))
    suites = {}
    for test in listing["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = properties.get("ENVIRONMENT", [])
        command = test.get("command", [])
        if not any(e.startswith("TINTORA_MEX_DIR=") for e in environment) or not command:
            continue
        executable = command[0]
        if os.path.basename(executable).startswith("large_"):
            continue
        name = test["name"].split(".", 1)[1]
        suites.setdefault(executable, (properties.get("WORKING_DIRECTORY", build), []))[1].append(name)
    return suites


def run_suite(command, cwd, environment, label):
    # Output into a file, not a pipe: a background process Wine starts would
    # inherit the pipe and hold it open after the program ends.
    with tempfile.TemporaryFile("w+") as output:
        code = subprocess.run(command, cwd=cwd, env=environment, stdin=subprocess.DEVNULL,
                              stdout=output, stderr=subprocess.STDOUT).returncode
        output.seek(0)
        text = output.read()
    summary = [line for line in text.splitlines() if line.startswith(("[  PASSED  ]", "[  FAILED  ]"))]
    print(f"check_bundle: {label}: {' '.join(summary[:1]) or 'no summary'}")
    if code != 0:
        fail(f"{label} failed:\n{text[-6000:]}")


def main(source, build, windows_build):
    version = cache_value(build, "CMAKE_PROJECT_VERSION")
    with open(os.path.join(build, "tintora_modules.txt")) as f:
        modules = f.read().split()
    release = os.path.join(build, "release")
    bundle_name = f"tintora-{version}-matlab.zip"
    check_sums(release, [bundle_name, f"tintora-{version}.tar.gz", f"tintora-{version}-src.tar.gz"])

    scratch = os.path.join(build, "release-test", "bundle")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    with zipfile.ZipFile(os.path.join(release, bundle_name)) as archive:
        bundle_date = check_members(archive, version, modules)
        archive.extractall(scratch)
    if bundle_date:
        check_version_shown(source, release, version, bundle_date)
    folder = os.path.join(scratch, "tintora")

    linux_files = [os.path.join(folder, m + ".mexa64") for m in modules]
    check_module_files(source, "objdump", linux_files, "Linux")
    for path in linux_files:
        check_glibc_versions(path)
    check_module_files(source, shutil.which("x86_64-w64-mingw32-objdump"),
                       [os.path.join(folder, m + ".mexw64") for m in modules], "Windows")

    suites = module_suites(build)
    if not suites:
        fail("ctest lists no MATLAB-flavour module suites")
    for executable, (cwd, names) in sorted(suites.items()):
        environment = dict(os.environ, TINTORA_MEX_DIR=folder)
        run_suite([executable, "--gtest_filter=" + ":".join(names)], cwd, environment,
                  f"{os.path.basename(executable)} on the bundle's .mexa64")

    # The same suites cross-built, under Wine, in the prefix scripts/windows.sh made.
    environment = dict(os.environ, TINTORA_MEX_DIR=folder, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                       WINEPREFIX=os.path.join(windows_build, "wine-prefix"))
    ran = 0
    for executable in sorted(suites):
        program = os.path.join(windows_build, "bin", os.path.basename(executable) + ".exe")
        if os.path.exists(program):
            run_suite(["wine", program], os.path.join(windows_build, "tests"), environment,
                      f"{os.path.basename(program)} under Wine on the bundle's .mexw64")
            ran += 1
    if ran == 0:
        fail(f"no Windows module suites in {windows_build}/bin (run scripts/windows.sh first)")

    if failures:
        sys.exit(f"check_bundle: {len(failures)} failures")
    print(f"check_bundle: {bundle_name} holds what it should, and the module suites pass on its files")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*(os.path.abspath(a) for a in sys.argv[1:]))
