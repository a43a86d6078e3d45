#!/usr/bin/env python3
"""The commands of the main window that no window test reaches.

Reads the list of every command of the menus and shown tool bars (written
by tests/app/FeatureIndexTest.cpp when VESK_COMMAND_LIST names a file) and
the record of the commands the cases ran (written by tests/support/
UserDriver.cpp when VESK_COMMAND_RECORD names a file), and prints the
commands no case ran, then the figure. A command counts as reached when a
case ran its action (by the action's name) or, for an action without a
name, one of the paths it shows under. --by-test lists the cases that
reach each command."""
import argparse
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("commands")
    parser.add_argument("record")
    parser.add_argument("--by-test", action="store_true")
    args = parser.parse_args()

    commands = []
    with open(args.commands, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 4:
                continue
            key, name, paths, modules = fields[:4]
            commands.append((key, name, paths.split("|"), modules))
    if not commands:
        sys.exit(f"{args.commands} lists no command")

    by_name, by_path = {}, {}
    try:
        with open(args.record, encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if len(fields) < 3:
                    continue
                name, path, test = fields[:3]
                if name:
                    by_name.setdefault(name, set()).add(test)
                by_path.setdefault(path, set()).add(test)
    except FileNotFoundError:
        pass

    reached, missing = [], []
    for key, name, paths, modules in commands:
        tests = set(by_name.get(name, set())) if name else set()
        if not name:
            for path in paths:
                tests |= by_path.get(path, set())
        (reached if tests else missing).append((key, name, paths, modules, tests))

    if args.by_test:
        for key, name, paths, modules, tests in reached:
            print(f"{paths[0]}  [{name or '-'}]: {', '.join(sorted(tests))}")
        print()
    if missing:
        print("Commands no window test runs (path, action, modules):")
        for key, name, paths, modules, tests in missing:
            print(f"  {paths[0]}  [{name or '-'}]  modules {modules}")
    print(f"Commands run by a window test: {len(reached)} of {len(commands)}")


if __name__ == "__main__":
    main()
