#!/usr/bin/env python3
"""Compiles each source of a build's compile_commands.json alone, syntax only.

Run by scripts/check-standalone.sh, which configures the build without unity
batches. Each source of the tree is compiled once, with the command its
first target gives it, through that command's compiler launcher (the
compiler cache) and with -fsyntax-only: nothing is written. Sources the
build generates (moc output) are left out. With --headers, every header of
the tree is also compiled as the one include of a generated source, with the
command of a source of its own folder (or of the nearest folder above that
has one).
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import shlex
import subprocess
import sys

SKIPPED_TOP = {"build", ".git"}


def plain_command(entry):
    """The entry's command, syntax only: no output, no dependency file."""
    if "arguments" in entry:
        arguments = list(entry["arguments"])
    else:
        arguments = shlex.split(entry["command"])
    result = []
    skip = 0
    for argument in arguments:
        if skip:
            skip -= 1
            continue
        if argument in ("-o", "-MT", "-MF", "-MQ"):
            skip = 1
            continue
        if argument in ("-MD", "-MMD", "-c"):
            continue
        if argument == entry["file"] or argument.endswith(".cpp") and os.path.abspath(
                os.path.join(entry["directory"], argument)) == os.path.abspath(entry["file"]):
            continue
        result.append(argument)
    return result + ["-fsyntax-only", "-c"]


def launcher_of(build):
    """The compiler launcher of the build's C++ compile rule (the compiler
    cache with its settings): compile_commands.json leaves launchers out, so
    it is read from the Ninja rules, the words before the compiler."""
    rules = build / "CMakeFiles" / "rules.ninja"
    if not rules.exists():
        return []
    rule = None
    for line in rules.read_text().splitlines():
        if line.startswith("rule "):
            rule = line.split()[1]
        elif rule and rule.startswith("CXX_COMPILER__") and line.strip().startswith("command = "):
            words = shlex.split(line.strip()[len("command = "):].split("$DEFINES")[0])
            return words[:-1]
    return []


def compile_one(directory, command, source, label):
    completed = subprocess.run(command + [source], cwd=directory, capture_output=True, text=True)
    return label, completed.returncode, completed.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--headers", action="store_true")
    arguments = parser.parse_args()
    root = pathlib.Path(arguments.root).resolve()
    build = pathlib.Path(arguments.build).resolve()

    entries = json.loads((build / "compile_commands.json").read_text())
    launcher = launcher_of(build)
    work = []
    seen = set()
    by_folder = {}
    for entry in entries:
        source = pathlib.Path(entry["file"]).resolve()
        try:
            relative = source.relative_to(root)
        except ValueError:
            continue
        if relative.parts[0] in SKIPPED_TOP or source in seen:
            continue
        seen.add(source)
        command = launcher + plain_command(entry)
        work.append((entry["directory"], command, str(source), relative.as_posix()))
        by_folder.setdefault(relative.parent.as_posix(), (entry["directory"], command))

    if arguments.headers:
        generated = build / "standalone-headers"
        for header in sorted(root.rglob("*.h")):
            relative = header.relative_to(root)
            if relative.parts[0] in SKIPPED_TOP:
                continue
            folder = relative.parent
            while folder.as_posix() not in by_folder and folder != folder.parent:
                folder = folder.parent
            if folder.as_posix() not in by_folder:
                continue
            directory, command = by_folder[folder.as_posix()]
            source = generated / relative.with_suffix(".cpp")
            source.parent.mkdir(parents=True, exist_ok=True)
            text = f'#include "{relative.as_posix()}"\n#include "{relative.as_posix()}"\n'
            if not source.exists() or source.read_text() != text:
                source.write_text(text)
            work.append((directory, command, str(source), relative.as_posix()))

    print(f"Compiling {len(work)} files alone ({arguments.jobs} jobs)", flush=True)
    failed = []
    done = 0
    shown = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        futures = [pool.submit(compile_one, *item) for item in work]
        for future in concurrent.futures.as_completed(futures):
            label, code, errors = future.result()
            done += 1
            if code != 0:
                failed.append(label)
                print(f"FAILED: {label}\n{errors}", flush=True)
            if done * 10 // len(work) > shown:
                shown = done * 10 // len(work)
                print(f"{done} of {len(work)} compiled, {len(failed)} failed", flush=True)
    if failed:
        print(f"{len(failed)} of {len(work)} files do not compile alone:")
        for label in sorted(failed):
            print(f"  {label}")
        return 1
    print(f"All {len(work)} files compile alone.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
