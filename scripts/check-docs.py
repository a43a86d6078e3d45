#!/usr/bin/env python3
"""Checks that the map and the folder READMEs hold together.

- docs/ARCHITECTURE.md, the map, has at most 250 lines;
- every README.md of a folder opens (after its heading) with one line that
  says what lives there and links to the map, and README.md links the map;
- every relative link of these files, and of docs/*.md, names a file or
  folder that exists;
- every file path the map and docs/FEATURES.md name in backticks
  (`surface/Surface.h`) exists, read from the repository root.

    scripts/check-docs.py

Prints each fault and exits 1 when there is any. Run by the suite (DocLinks).
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAP = ROOT / "docs" / "ARCHITECTURE.md"
MAP_LINES = 250
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
TICKED_PATH = re.compile(r"`([A-Za-z0-9_./-]+/[A-Za-z0-9_.-]+\.(?:h|cpp|md|py|sh|txt|cmake|html|sql))`")


def tracked(pattern):
    found = subprocess.run(["git", "-C", str(ROOT), "ls-files", pattern], capture_output=True, text=True)
    if found.returncode == 0 and found.stdout.strip():
        return [ROOT / line for line in found.stdout.split("\n") if line]
    return sorted(p for p in ROOT.rglob(pattern.split("/")[-1]) if "build" not in p.relative_to(ROOT).parts)


def check_links(path, text):
    faults = []
    for target in LINK.findall(text):
        if re.match(r"^[a-z]+:", target) or target.startswith("#"):
            continue
        if not (path.parent / target.split("#")[0]).exists():
            faults.append(f"{path.relative_to(ROOT)}: the link {target} leads nowhere")
    return faults


def check_ticked_paths(path, text):
    faults = []
    for name in sorted(set(TICKED_PATH.findall(text))):
        if not (ROOT / name).exists() and not (path.parent / name).exists():
            faults.append(f"{path.relative_to(ROOT)}: `{name}` does not exist")
    return faults


def check_opening(path, text):
    lines = text.split("\n")
    if not lines or not lines[0].startswith("# "):
        return [f"{path.relative_to(ROOT)}: does not start with a heading"]
    body = [line for line in lines[1:]]
    while body and not body[0].strip():
        body.pop(0)
    opening = []
    for line in body:
        if not line.strip():
            break
        opening.append(line)
    faults = []
    if len(opening) != 1:
        faults.append(f"{path.relative_to(ROOT)}: opens with {len(opening)} lines, not one line of what lives there")
    if not opening or "ARCHITECTURE.md" not in opening[0]:
        faults.append(f"{path.relative_to(ROOT)}: its opening line does not link the map")
    return faults


def main():
    faults = []
    map_text = MAP.read_text(encoding="utf-8")
    count = map_text.count("\n")
    if count > MAP_LINES:
        faults.append(f"docs/ARCHITECTURE.md has {count} lines, more than {MAP_LINES}")
    readmes = [p for p in tracked("*README.md")]
    top = ROOT / "README.md"
    for path in readmes:
        text = path.read_text(encoding="utf-8")
        faults += check_links(path, text)
        if path == top:
            if "docs/ARCHITECTURE.md" not in text:
                faults.append("README.md does not link the map")
        else:
            faults += check_opening(path, text)
    for path in sorted((ROOT / "docs").glob("*.md")):
        text = path.read_text(encoding="utf-8")
        faults += check_links(path, text)
        if path.name in ("ARCHITECTURE.md", "FEATURES.md"):
            faults += check_ticked_paths(path, text)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} faults in the map and the READMEs")
        return 1
    print(f"The map ({count} lines) and {len(readmes)} READMEs hold together")
    return 0


if __name__ == "__main__":
    sys.exit(main())
