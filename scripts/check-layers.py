#!/usr/bin/env python3
"""Checks the layer table of docs/ARCHITECTURE.md against the build.

The build writes its libraries and programs with the libraries each links
directly (vesk-layers.txt in the build tree, cmake/VeskBuild.cmake). The
table must name every one of them, each in the row of its folder, and list
a library only below every library it links. Every source and header of a
library may include only headers of its own folder and of the libraries it
reaches through its links, so the table holds for the includes too.

    scripts/check-layers.py --layers <build>/vesk-layers.txt [--map docs/ARCHITECTURE.md]

Prints each fault and exits 1 when there is any. Run by the suite
(LayerTable), so the map cannot drift from the code.
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TICKED = re.compile(r"`([^`]+)`")


def read_layers(path):
    """target -> (folder, [linked targets]), in the build's order."""
    layers = {}
    for line in pathlib.Path(path).read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        target, folder, *links = line.split()
        layers[target] = (folder, links)
    return layers


def read_table(path):
    """[(row number from 1, folder, [targets])] of the map's layer table."""
    rows = []
    in_layers = False
    for line in pathlib.Path(path).read_text().splitlines():
        if line.startswith("## "):
            in_layers = line.strip() == "## Layers and libraries"
            continue
        if not in_layers or not line.startswith("|"):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        folders = TICKED.findall(cells[0])
        if len(cells) < 2 or not folders:
            continue  # the heading and its rule
        rows.append((len(rows) + 1, folders[0], TICKED.findall(cells[1])))
    return rows


def closure(layers, target):
    seen = set()
    work = [target]
    while work:
        for link in layers[work.pop()][1]:
            if link not in seen:
                seen.add(link)
                work.append(link)
    return seen


def check_table(layers, rows):
    faults = []
    row_of = {}
    for number, folder, targets in rows:
        for target in targets:
            if target in row_of:
                faults.append(f"{target} stands in rows {row_of[target][0]} and {number} of the table")
                continue
            row_of[target] = (number, folder)
            if target not in layers:
                faults.append(f"row {number} names {target}, which the build does not make")
            elif layers[target][0] != folder:
                faults.append(f"row {number} puts {target} in {folder}; the build makes it in {layers[target][0]}")
    for target, (folder, links) in layers.items():
        if target not in row_of:
            faults.append(f"the table leaves out {target} ({folder})")
            continue
        for link in links:
            if link in row_of and row_of[link][0] > row_of[target][0]:
                faults.append(f"{target} (row {row_of[target][0]}) links {link}, which the table lists below it "
                              f"(row {row_of[link][0]})")
    return faults


def check_includes(layers):
    faults = []
    owner = {folder.rstrip("/"): target for target, (folder, _) in layers.items()
             if not target.startswith("vesk-")}
    for folder, target in sorted(owner.items()):
        reach = closure(layers, target) | {target}
        for path in sorted((ROOT / folder).iterdir()):
            if path.suffix not in (".h", ".cpp"):
                continue
            for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                included_folder = pathlib.PurePosixPath(included).parent.as_posix()
                other = owner.get(included_folder)
                if other is None:
                    if included_folder.split("/")[0] in ("tests", "bench", "fuzz"):
                        faults.append(f"{folder}/{path.name} includes {included}, which no library holds")
                    continue
                if other not in reach:
                    faults.append(f"{folder}/{path.name} ({target}) includes {included} of {other}, "
                                  f"which {target} does not link")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--layers", required=True, help="vesk-layers.txt of a configured build")
    parser.add_argument("--map", default=str(ROOT / "docs" / "ARCHITECTURE.md"))
    arguments = parser.parse_args()
    layers = read_layers(arguments.layers)
    rows = read_table(arguments.map)
    if not rows:
        print(f"{arguments.map} has no layer table under '## Layers and libraries'")
        return 1
    faults = check_table(layers, rows) + check_includes(layers)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} faults: the layer table or the includes disagree with the build")
        return 1
    print(f"The layer table holds: {len(layers)} targets in {len(rows)} rows, includes within the links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
