#!/usr/bin/env python3
"""Writes the shipped scenes, prefabs, build lists and sounds of both flows into assets/.

    python3 tools/make_scenes.py              # both flows
    python3 tools/make_scenes.py primary      # one of them (primary or alternate)
    python3 tools/make_scenes.py --check      # fails when a committed file differs from what they write

The output is reproducible (seeded) and committed; docs/content.md describes it.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenes import alternate, builders, primary  # noqa: E402

FLOWS = {"primary": primary.main, "alternate": alternate.main}
# Committed files under assets/ that are kept by hand, not written by a generator.
HAND_MADE = {
    "resources/FamilyCarTyre.json",
    "resources/PoliceCar.json",
    "resources/SportsCar.json",
    "resources/Truck.json",
    "resources/TrafficCar.json",
}


def committed_files():
    """assets/-relative paths of the files git tracks under assets/."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    listed = subprocess.run(["git", "-C", root, "ls-files", "--", "assets"], capture_output=True, text=True)
    if listed.returncode != 0:
        return None  # not a git checkout: nothing to compare against
    return {p[len("assets/"):] for p in listed.stdout.splitlines()}


def check(chosen):
    """Writes into a scratch folder and compares every file with the committed one."""
    committed = builders.ASSETS
    with tempfile.TemporaryDirectory() as scratch:
        builders.ASSETS = scratch
        for flow in chosen:
            FLOWS[flow]()
        stale = []
        written = set()
        for folder, _, files in os.walk(scratch):
            for name in files:
                made = os.path.join(folder, name)
                rel = os.path.relpath(made, scratch)
                written.add(rel)
                kept = os.path.join(committed, rel)
                if not os.path.exists(kept) or not filecmp.cmp(made, kept, shallow=False):
                    stale.append(rel)
    for rel in sorted(stale):
        print("assets/%s differs from what tools/scenes writes" % rel, file=sys.stderr)
    # With every flow written, a committed file that none writes (a scene renamed or dropped) is
    # left over, unless it is kept by hand.
    orphans = []
    tracked = committed_files() if set(chosen) == set(FLOWS) else None
    if tracked is not None:
        orphans = sorted(tracked - written - HAND_MADE)
    for rel in orphans:
        print("assets/%s is committed but no generator writes it any more (delete it, or list it in"
              " HAND_MADE)" % rel, file=sys.stderr)
    if stale:
        print("run python3 tools/make_scenes.py and commit the result", file=sys.stderr)
    return 1 if stale or orphans else 0


if __name__ == "__main__":
    args = sys.argv[1:]
    checking = "--check" in args
    chosen = [a for a in args if a != "--check"] or list(FLOWS)
    unknown = [f for f in chosen if f not in FLOWS]
    if unknown:
        sys.exit("unknown flow %s (choose from %s)" % (", ".join(unknown), ", ".join(FLOWS)))
    if checking:
        sys.exit(check(chosen))
    for flow in chosen:
        FLOWS[flow]()
