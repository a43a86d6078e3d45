#!/usr/bin/env python3
"""Lists the include cycles between units inside each library.

A unit is a header and its source of the same name (Surface.h and
Surface.cpp). Unit A uses unit B when A's header or source includes B's
header; a cycle is a set of two or more units of one folder that all reach
each other that way (a strongly connected component). Cycles across
libraries cannot happen: the layers forbid them and the link order checks
them.

    scripts/include-cycles.py [--headers] [folder ...]

With --headers only includes from headers count: those cycles are the ones
that force an include order on every user. Prints one line per cycle, its
units sorted, and a total; exits 0 either way.
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def library_folders():
    """Folders that build a library of their own (sub-folders are others)."""
    for cmake in sorted(ROOT.rglob("CMakeLists.txt")):
        folder = cmake.parent
        relative = folder.relative_to(ROOT).as_posix()
        if relative.split("/")[0] in ("build", "tests", "bench", "fuzz", "cmake", "."):
            continue
        if any(folder.glob("*.cpp")):
            yield relative


def units_of(folder):
    units = {}
    for path in sorted((ROOT / folder).iterdir()):
        if path.suffix in (".h", ".cpp"):
            units.setdefault(path.stem, []).append(path)
    return units


def graph_of(folder, headers_only):
    units = units_of(folder)
    edges = {unit: set() for unit in units}
    for unit, paths in units.items():
        for path in paths:
            if headers_only and path.suffix != ".h":
                continue
            for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                target = pathlib.PurePosixPath(included)
                if target.parent.as_posix() == folder and target.stem in units and target.stem != unit:
                    edges[unit].add(target.stem)
    return edges


def strongly_connected(edges):
    """Tarjan's algorithm, iterative; components of more than one unit."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--headers", action="store_true", help="count only includes from headers")
    parser.add_argument("folders", nargs="*", help="library folders (default: all)")
    arguments = parser.parse_args()
    folders = arguments.folders or list(library_folders())
    total = 0
    largest = 0
    for folder in folders:
        folder = folder.strip("/")
        for component in strongly_connected(graph_of(folder, arguments.headers)):
            total += 1
            largest = max(largest, len(component))
            print(f"{folder}: {len(component)} units: {' '.join(component)}")
    print(f"{total} cycles, the largest of {largest} units")
    return 0


if __name__ == "__main__":
    sys.exit(main())
