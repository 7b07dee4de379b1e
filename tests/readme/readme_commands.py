"""Runs the command blocks of README.md as a reader meets them, so that they stay true.

    readme_commands.py SOURCE_DIR BUILD_DIR WORK_DIR

In WORK_DIR (made afresh): clone/, the files git tracks in SOURCE_DIR as they are now (a fresh
clone's files, nothing left over from working in it), with clone/build a link to BUILD_DIR, the
build the test command has just made; home/, HOME for every command (so `~/.local` and Octave's
own files land here); and user/, the reader's folder for the Octave blocks, holding the package
file as if downloaded. Shell blocks run line by line in clone/, Octave and MATLAB blocks each in
a fresh octave-cli in user/, in README order. pkg installs into WORK_DIR, never where the
machine's packages are.

Every command runs unless SKIPPED below names it, with the reason; a skipped command's
repository paths must still exist. A SKIPPED entry that names nothing in the README fails the
check, so the list stays the list of what is not covered. Beyond "it ran without an error":
  - an Octave line `% EXPR is [VALUE]` or `% EXPR is NUMBER` holds (isequal);
  - a bare expression with a one-word comment, `id{3}   % Tintora:f:reason`, equals that word;
  - Octave's output shows no failed test (`!!!!!`, PASSES n of m with n < m) or failed demo;
  - AFTER runs the check's own steps after a command, for what the README's prose promises.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time

# A command (a shell line) or a block (its first line), by how it starts: why it is not run.
SKIPPED = {
    "bash scripts/demo.sh": "the set-up and the whole build, minutes; its Octave demo runs here "
                            "from the package (`demo tintora_demo`)",
    "bash scripts/test.sh": "the test command, which runs this check",
    "bash scripts/build.sh": "this check runs on the build it made",
    "cmake --build build --target release": "cross-builds the Windows module files, minutes; the "
                                            "test command makes and checks the release "
                                            "(tests/release/run.sh)",
    "addpath('/home/me/tintora')": "MATLAB, which no machine here has (and savepath would change "
                                   "the path of whoever runs the check)",
    "bash bench/octave_installed.sh": "a benchmark, minutes on one core",
    "cat /tmp/speed.md": "the benchmark's output",
    "octave-cli --eval \"addpath('bench'); octave_scaling(": "a benchmark, 4 to 5 minutes",
    "#!/bin/sh": "a Slurm job script; my_slice is the reader's own function",
}
# Blocks that need an Octave package the machine may lack: skipped, saying so, without it.
NEEDS_PACKAGE = {"pkg load parallel": "parallel"}

OCTAVE = ["octave-cli", "--norc", "--no-history", "-q"]
TIMEOUT = 300


def octave_quote(text):
    return "'" + text.replace("'", "''") + "'"


class Check:
    def __init__(self, source, build, work):
        self.source, self.build, self.work = source, build, work
        self.clone, self.home, self.user = work / "clone", work / "home", work / "user"
        self.used = set()
        self.failures = []
        self.counts = {"run": 0, "skipped": 0}

    # --- the scratch folder -------------------------------------------------------------
    def prepare(self):
        if self.work.exists():
            shutil.rmtree(self.work)
        for folder in (self.clone, self.home, self.user):
            folder.mkdir(parents=True)
        listed = subprocess.run(["git", "-C", str(self.source), "ls-files", "-z"], capture_output=True)
        if listed.returncode != 0:
            print("readme_commands: skipped, no git checkout to take a clone's files from")
            sys.exit(77)
        for name in filter(None, listed.stdout.decode().split("\0")):
            if (self.source / name).is_file():
                (self.clone / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(self.source / name, self.clone / name)
        (self.clone / "build").symlink_to(self.build)
        self.env = dict(os.environ, HOME=str(self.home))
        self.env.pop("TINTORA_TESTDATA_DIR", None)

    # Octave's packages go to WORK_DIR: the prefix and both lists, the machine's global list
    # copied there once, so that its packages (parallel) still load.
    def octave_preamble(self):
        lists = self.work / "octave_packages"
        if not lists.exists():
            lists.mkdir()
            system_list = subprocess.run(OCTAVE + ["--eval", "printf ('%s', pkg ('global_list'))"],
                                         env=self.env, capture_output=True, text=True).stdout
            if os.path.isfile(system_list):
                shutil.copy(system_list, lists / "global")
        return (f"pkg ('prefix', {octave_quote(str(lists / 'prefix'))}, {octave_quote(str(lists / 'prefix'))}); "
                f"pkg ('local_list', {octave_quote(str(lists / 'local'))}); "
                f"pkg ('global_list', {octave_quote(str(lists / 'global'))}); ")

    # --- running ------------------------------------------------------------------------
    def skipped(self, line):
        for start, reason in SKIPPED.items():
            if line.startswith(start):
                self.used.add(start)
                return reason
        return None

    def report(self, where, what, outcome):
        print(f"README.md:{where}: {what}: {outcome}", flush=True)

    def fail(self, where, what, output):
        self.failures.append(f"README.md:{where}: {what}")
        self.report(where, what, "FAILED")
        print(output.rstrip() + "\n", flush=True)

    def skip(self, where, what, reason, code):
        """A skipped command still names repository paths that exist (its code, not comments)."""
        self.counts["skipped"] += 1
        self.report(where, what, f"skipped ({reason})")
        for path in re.findall(r"(?<![\w/.~-])((?:[\w.-]+/)+[\w.-]+)", code):
            top = path.split("/")[0]
            if (self.clone / top).exists() and not (self.clone / path).exists():
                self.fail(where, what, f"{path}, which it names, does not exist")

    def run(self, where, what, command, cwd, checks=None):
        started = time.monotonic()
        done = subprocess.run(command, cwd=cwd, env=self.env, capture_output=True, text=True, timeout=TIMEOUT)
        output = done.stdout + done.stderr
        problem = f"exit code {done.returncode}" if done.returncode != 0 else (checks(output) if checks else None)
        if problem:
            self.fail(where, what, f"{problem}\n{output}")
        else:
            self.counts["run"] += 1
            self.report(where, what, f"ran, {time.monotonic() - started:.1f} s")

    def shell_block(self, where, lines):
        for offset, line in enumerate(lines):
            command = line.strip()
            if not command or command.startswith("#") and not command.startswith("#!"):
                continue
            reason = self.skipped(command)
            if reason:
                self.skip(where + offset, command, reason, command.split(" #")[0])
                if command.startswith("#!"):
                    return
            else:
                self.run(where + offset, command, ["bash", "-c", command], self.clone)
            for start, step in AFTER.items():
                if command.startswith(start):
                    step(self, where + offset)

    def octave_block(self, where, lines):
        text = "\n".join(lines) + "\n"
        first = lines[0].strip()
        reason = self.skipped(first)
        if reason:
            self.skip(where, first, reason, "\n".join(line.partition("%")[0] for line in lines))
            return
        function = re.match(r"function\s+(?:\[[^\]]*\]\s*=\s*|\w+\s*=\s*)?(\w+)", first)
        if function:
            # A function file the README asks the reader to save under its name.
            (self.user / f"{function.group(1)}.m").write_text(text)
            self.counts["run"] += 1
            self.report(where, first, f"saved as {function.group(1)}.m")
            return
        for start, package in NEEDS_PACKAGE.items():
            if first.startswith(start) and not self.has_package(package):
                self.counts["skipped"] += 1
                self.report(where, first, f"skipped (Octave's {package} package is not installed)")
                return
        script = self.work / f"readme_block_{where}.m"
        script.write_text(text + "\n".join(stated_results(lines)) + "\n")
        preamble = self.octave_preamble()
        if "pkg " not in text:
            # A block that loads no package calls the module files a build leaves in build/octave.
            preamble += f"addpath ({octave_quote(str(self.clone / 'build' / 'octave'))}); "
        self.run(where, first, OCTAVE + ["--eval", preamble + f"source ({octave_quote(str(script))});"],
                 self.user, octave_output_problem)

    def has_package(self, name):
        done = subprocess.run(OCTAVE + ["--eval", self.octave_preamble() + f"exit (isempty (pkg ('list', '{name}')))"],
                              cwd=self.user, env=self.env, capture_output=True)
        return done.returncode == 0

    # --- the README ---------------------------------------------------------------------
    def readme(self):
        lines = (self.clone / "README.md").read_text().splitlines()
        block, language, start = None, None, 0
        for number, line in enumerate(lines, 1):
            fence = re.match(r"^```(\w*)\s*$", line)
            if fence and block is None:
                block, language, start = [], fence.group(1), number + 1
            elif fence:
                if language == "sh":
                    self.shell_block(start, block)
                elif language in ("octave", "matlab"):
                    self.octave_block(start, block)
                else:
                    self.fail(start, f"a block in `{language}`", "no way to run it: name it in SKIPPED")
                block = None
            elif block is not None:
                block.append(line)
        for start in SKIPPED.keys() - self.used:
            self.failures.append(f"SKIPPED names `{start}`, which no README command starts with")


# The check's own steps after a README command: what the prose around it promises.
def package_in_user_folder(check, where):
    tarball = next((check.clone / "build" / "package").glob("tintora-*.tar.gz"), None)
    if tarball is None:
        check.fail(where, "the package file", "the build made no build/package/tintora-*.tar.gz")
        return
    shutil.copy2(tarball, check.user / tarball.name)


def installed_folder_runs(check, where):
    folder = check.home / ".local" / "share" / "tintora" / "octave"
    check.run(where, "the installed Octave folder: tintora_selftest and the demo on its own data",
              OCTAVE + ["--eval", f"addpath ({octave_quote(str(folder))}); tintora_selftest; tintora_demo;"],
              check.user, octave_output_problem)


AFTER = {
    "bash scripts/build.sh": package_in_user_folder,
    "cmake --install build --prefix ~/.local": installed_folder_runs,
}


def stated_results(lines):
    """Octave assertions for the results the README's comments state."""
    checks = []
    for line in lines:
        code, _, comment = line.partition("%")
        stated = re.fullmatch(r"\s*(.+?) is (\[[^\]]*\]|-?[\d.]+)\s*", comment)
        if stated:
            expression, value = stated.groups()
            checks.append(f"assert (isequal ({expression}, {value}), {octave_quote(f'README: {expression} is not {value}')});")
        bare = re.fullmatch(r"\s*([\w{}()]+)\s*", code)
        word = re.fullmatch(r"\s*(\S+)\s*", comment)
        if code.strip() and bare and word:
            expression, value = bare.group(1), word.group(1)
            checks.append(f"assert (isequal ({expression}, {octave_quote(value)}), {octave_quote(f'README: {expression} is not {value}')});")
    return checks


def octave_output_problem(output):
    if "!!!!!" in output:
        return "a test failed"
    for passed, total in re.findall(r"PASSES (\d+) out of (\d+) test", output):
        if passed != total:
            return f"PASSES {passed} out of {total} tests"
    if re.search(r"example \d+: failed", output):
        return "a demo failed"
    return None


def main():
    source, build, work = (pathlib.Path(arg).resolve() for arg in sys.argv[1:4])
    started = time.monotonic()
    check = Check(source, build, work)
    check.prepare()
    check.readme()
    print(f"readme_commands: {check.counts['run']} run, {check.counts['skipped']} skipped, "
          f"{len(check.failures)} failed, {time.monotonic() - started:.0f} s")
    for failure in check.failures:
        print(f"  {failure}")
    sys.exit(1 if check.failures else 0)


if __name__ == "__main__":
    main()
