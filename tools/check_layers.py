#!/usr/bin/env python3
"""Fails when a file includes across the layers docs/engine.md sets out ("Layers").

Every include form is read: quoted, angle-bracketed and relative ("../../app/options.h"). A
quoted include is resolved as the compiler does, against the including file's folder first and
then the repository root (every target sees the root); an angle include against the root. What
resolves to a file of a project folder is checked against the table below; anything else is a
library header.

Usage: check_layers.py [--root DIR]   (DIR defaults to this repository; a DIR that is not a git
work tree is walked instead of listed, which is how the tests plant a tree of their own).
"""

import argparse
import os
import posixpath
import re
import subprocess
import sys

# The game folders in their one-way order: each may include the ones before it, never one after.
# shared/ holds what several of them read (the store's keys, the progress rules, the settings).
COMPONENTS = ("shared", "services", "traffic", "vehicle", "menus", "level")
PROJECT = ("engine",) + COMPONENTS + ("game", "app", "tests", "bench", "fuzz", "tools")
REGISTRATION_ENTRY = "game/register_game.h"

# folder -> (folders it may include, single files outside those it may include, why)
RULES = {
    "engine": (("engine",), (), "engine/ includes only engine/"),
    "game": (("engine", "game") + COMPONENTS, (), "game/ includes engine/ and the component folders"),
    "app": (PROJECT, (), ""),
    "fuzz": (PROJECT, (), ""),
}
for _rank, _folder in enumerate(COMPONENTS):
    _below = COMPONENTS[:_rank + 1]
    RULES[_folder] = (("engine",) + _below, (REGISTRATION_ENTRY,),
                      f"{_folder}/ includes engine/, {', '.join(f + '/' for f in _below)} "
                      "and game/register_game.h")
for _folder in ("tests", "bench", "tools"):
    RULES[_folder] = (tuple(f for f in PROJECT if f != "app"), (), "nothing outside app/ includes app/")

SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def source_files(root):
    """Repository-relative paths of the C++ files under the checked folders."""
    if os.path.isdir(os.path.join(root, ".git")) or os.path.isfile(os.path.join(root, ".git")):
        listed = subprocess.run(["git", "-C", root, "ls-files", "--", *RULES], check=True,
                                capture_output=True, text=True).stdout.splitlines()
    else:
        listed = []
        for folder in RULES:
            for base, _, names in os.walk(os.path.join(root, folder)):
                listed += [os.path.relpath(os.path.join(base, n), root).replace(os.sep, "/") for n in names]
    return sorted(p for p in listed if p.endswith(SOURCE_SUFFIXES))


def resolve(root, including, form, path):
    """The repository path an include names, or None for a library header."""
    candidates = []
    if form == '"':
        candidates.append(posixpath.normpath(posixpath.join(posixpath.dirname(including), path)))
    candidates.append(posixpath.normpath(path))
    for c in candidates:
        if not c.startswith("../") and os.path.isfile(os.path.join(root, c)):
            return c
    # A project folder named but no such file: it would not compile, but say where it points.
    first = posixpath.normpath(path).split("/")[0]
    return posixpath.normpath(path) if first in PROJECT else None


def problems(root):
    found = []
    for rel in source_files(root):
        folder = rel.split("/")[0]
        allowed, files, why = RULES[folder]
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, rel, m.group(1), m.group(2))
                if target is None:
                    continue
                to = target.split("/")[0]
                if to in PROJECT and to not in allowed and target not in files:
                    found.append(f"{rel}:{number}:{m.group(2)} -> {target} ({why})")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    found = problems(os.path.abspath(args.root))
    for p in found:
        print(p, file=sys.stderr)
    if found:
        print('include rule broken: see docs/engine.md, "Layers"', file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
