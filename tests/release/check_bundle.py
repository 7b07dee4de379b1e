#!/usr/bin/env python3
"""Checks the release in BUILD/release as a user meets it:

- SHA256SUMS names exactly the three artifacts, with their sums;
- the version and date show alike in Contents.m, the Octave package's
  DESCRIPTION and README.txt, and CHANGELOG.md's newest version section is
  the version (an "Unreleased" section may come first);
- the MATLAB bundle holds exactly the folder tintora/ with each module's
  .mexa64, .mexw64 and help file, Contents.m (second line
  "% Version <version> <dd-Mmm-yyyy>"), tintora_selftest.m, LICENSE and
  README.txt;
- each .mexa64 and .mexw64 passes the module-file check (exports, imports,
  no debug sections), and each .mexa64 has no run path and no symbol
  version above GLIBC_2.17;
- the module suites run against the files unpacked into a folder whose name
  holds a space and a non-ASCII letter: the MATLAB flavour's (the tests ctest
  labels matlab, without the large ones) in this process's stand-in host,
  and the same programs of the Windows build under Wine, with the tests
  that build's own ctest lists for them; each program must run exactly the
  tests it was given.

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

failures = []
RECORD = "tintora_module_files.txt"  # written by cmake/TintoraFileRecord.cmake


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
    expected = {"tintora/", "tintora/Contents.m", "tintora/LICENSE", "tintora/README.txt", "tintora/tintora_selftest.m",
                f"tintora/{RECORD}"}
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
    # What a MATLAB user needs to find there: the check, both platforms'
    # files, the folder "Extract All" makes, and how to keep or undo the path.
    for word in [f"Tintora {version}", date, "R2017b", "glibc 2.17", "addpath", "savepath", "startup.m", "rmpath",
                 "tintora_selftest", "help tintora", '"Extract All"',
                 f"tintora-{version}-matlab", *modules]:
        if word not in readme:
            fail(f"README.txt does not mention {word}")
    for name, text in (("README.txt", readme), ("Contents.m", "\n".join(contents))):
        for extension in ("mexa64", "mexw64", "mex"):
            if not re.search(rf"\.{extension}\b", text):
                fail(f"{name} does not mention .{extension}")
    if "tintora_selftest" not in "\n".join(contents):
        fail("Contents.m does not mention tintora_selftest")
    check_record(archive, modules)
    return date


def check_record(archive, modules):
    """The record the self-test holds each module file to: one line
    "<sha256> <size> <name>" for each .mexa64 and .mexw64, true to the
    bundle's files."""
    if f"tintora/{RECORD}" not in archive.namelist():
        return
    lines = [line for line in archive.read(f"tintora/{RECORD}").decode().splitlines() if not line.startswith("#")]
    recorded = {}
    for line in lines:
        digest, size, name = line.split(" ")
        recorded[name] = (digest, int(size))
    names = {f"{m}{extension}" for m in modules for extension in (".mexa64", ".mexw64")}
    if set(recorded) != names:
        fail(f"{RECORD} lists {sorted(recorded)}, not {sorted(names)}")
    for name, (digest, size) in recorded.items():
        if f"tintora/{name}" in archive.namelist():
            data = archive.read(f"tintora/{name}")
            if (hashlib.sha256(data).hexdigest(), len(data)) != (digest, size):
                fail(f"{RECORD}: wrong digest or size for {name}")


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
    # Changes since the release gather in an Unreleased section above it.
    if sections[:1] == ["Unreleased"]:
        sections = sections[1:]
    if sections[:1] != [version]:
        fail(f"CHANGELOG.md's newest version section is {sections[:1]}, not {version}")


def check_module_files(source, build, files, label):
    """The shared check: exactly the two exports, only what a host provides,
    no run path, no debug sections, no symbol version above GLIBC_2.17; run by the Python the
    build names for it (TINTORA_CHECK_PYTHON)."""
    result = subprocess.run([cache_value(build, "TINTORA_CHECK_PYTHON"),
                             os.path.join(source, "scripts/check_module_files.py"), "--no-run-path",
                             "--no-debug-sections", "--glibc-max", "2.17", os.path.join(source, "matlab/api"), *files],
                            capture_output=True, text=True)
    print(result.stdout.strip())
    if result.returncode != 0:
        fail(f"{label} module files: " + result.stderr)


def module_suites(build):
    """{executable: (working directory, [test names])} of the non-large tests
    ctest runs on the MATLAB flavour's module files. A test's name is taken
    from the --gtest_filter of its command: ctest's name of a parameterised
    test ends in "  # GetParam() = ...", which matches nothing."""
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
        filters = [a.split("=", 1)[1] for a in command[1:] if a.startswith("--gtest_filter=")]
        if len(filters) != 1:
            fail(f"ctest's test {test['name']} names no single --gtest_filter: {command}")
            continue
        suites.setdefault(executable, (properties.get("WORKING_DIRECTORY", build), []))[1].append(filters[0])
    return suites


def windows_suites(windows_build, programs):
    """{program: [test names]} of the non-large tests the Windows build's own
    ctest lists for the test programs `programs` (those loading module
    files): its lists, not the Linux build's, as some tests exist on one
    platform only. The programs run under Wine, so a test's command holds
    the emulator first and the program (.exe) after it."""
    listing = json.loads(run(["ctest", "-N", "-LE", "large", "--show-only=json-v1"], cwd=windows_build))
    suites = {}
    for test in listing["tests"]:
        command = test.get("command", [])
        executables = [a for a in command if a.lower().endswith(".exe")]
        if len(executables) != 1:
            continue
        name = os.path.basename(executables[0])[:-len(".exe")]
        if name not in programs:
            continue
        filters = [a.split("=", 1)[1] for a in command if a.startswith("--gtest_filter=")]
        if len(filters) != 1:
            fail(f"the Windows build's test {test['name']} names no single --gtest_filter: {command}")
            continue
        suites.setdefault(name, []).append(filters[0])
    return suites


def run_suite(command, names, cwd, environment, label):
    """Runs the tests `names` of a GoogleTest program; it must pass and run
    each of them, no more and no fewer."""
    command = command + ["--gtest_filter=" + ":".join(names)]
    # Output into a file, not a pipe: a background process Wine starts would
    # inherit the pipe and hold it open after the program ends.
    with tempfile.TemporaryFile("w+", encoding="utf-8", errors="replace") as output:
        code = subprocess.run(command, cwd=cwd, env=environment, stdin=subprocess.DEVNULL,
                              stdout=output, stderr=subprocess.STDOUT).returncode
        output.seek(0)
        text = output.read()
    lines = [line.rstrip("\r") for line in text.splitlines()]
    ran = [line[len("[ RUN      ] "):] for line in lines if line.startswith("[ RUN      ] ")]
    skipped = sum(line.startswith("[  SKIPPED ] ") and " ms)" in line for line in lines)
    summary = f"{len(ran)} of {len(names)} tests run" + (f", {skipped} skipped" if skipped else "")
    print(f"check_bundle: {label}: {summary}, exit code {code}")
    if code != 0:
        fail(f"{label} failed:\n{text[-6000:]}")
    if sorted(ran) != sorted(names):
        missing = sorted(set(names) - set(ran))
        extra = sorted(set(ran) - set(names))
        fail(f"{label}: ran {len(ran)} tests of the {len(names)} listed; not run {missing}, not listed {extra}")


def main(source, build, windows_build):
    version = cache_value(build, "CMAKE_PROJECT_VERSION")
    with open(os.path.join(build, "tintora_modules.txt")) as f:
        modules = f.read().split()
    release = os.path.join(build, "release")
    bundle_name = f"tintora-{version}-matlab.zip"
    check_sums(release, [bundle_name, f"tintora-{version}.tar.gz", f"tintora-{version}-src.tar.gz"])

    # Unpacked where a user's folder may be: a name with a space and letters
    # outside ASCII (and outside Windows' ANSI code page for some of them).
    scratch = os.path.join(build, "release-test", "Zoë Müller")
    shutil.rmtree(os.path.join(build, "release-test"), ignore_errors=True)
    os.makedirs(scratch)
    with zipfile.ZipFile(os.path.join(release, bundle_name)) as archive:
        bundle_date = check_members(archive, version, modules)
        archive.extractall(scratch)
    if bundle_date:
        check_version_shown(source, release, version, bundle_date)
    folder = os.path.join(scratch, "tintora")

    for extension, label in ((".mexa64", "Linux"), (".mexw64", "Windows")):
        check_module_files(source, build, [os.path.join(folder, m + extension) for m in modules], label)

    suites = module_suites(build)
    if not suites:
        fail("ctest lists no MATLAB-flavour module suites")
    for executable, (cwd, names) in sorted(suites.items()):
        environment = dict(os.environ, TINTORA_MEX_DIR=folder)
        run_suite([executable], names, cwd, environment, f"{os.path.basename(executable)} on the bundle's .mexa64")

    # The same tests cross-built, under Wine, in the prefix scripts/windows.sh
    # made. Wine reads the Unix side's names (the environment's folder among
    # them) in the locale's character set, so that is UTF-8.
    environment = dict(os.environ, TINTORA_MEX_DIR=folder, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                       WINEPREFIX=os.path.join(windows_build, "wine-prefix"), LC_ALL="C.UTF-8")
    programs = {os.path.basename(executable) for executable in suites}
    windows = windows_suites(windows_build, programs)
    if not windows:
        fail(f"no Windows test programs in {windows_build} (run scripts/windows.sh first)")
    for name in sorted(programs - set(windows)):
        print(f"check_bundle: {name} is not built for Windows")
    for name, names in sorted(windows.items()):
        program = os.path.join(windows_build, "bin", name + ".exe")
        if not os.path.exists(program):
            fail(f"{program} is missing (run scripts/windows.sh first)")
        else:
            run_suite(["wine", program], names, os.path.join(windows_build, "tests"), environment,
                      f"{name}.exe under Wine on the bundle's .mexw64")

    if failures:
        sys.exit(f"check_bundle: {len(failures)} failures")
    print(f"check_bundle: {bundle_name} holds what it should, and the module suites pass on its files")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*(os.path.abspath(a) for a in sys.argv[1:]))
