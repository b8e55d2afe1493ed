#!/usr/bin/env python3
"""Writes the shipped scenes, prefabs, build lists and sounds of both flows into assets/.

    python3 tools/make_scenes.py              # both flows
    python3 tools/make_scenes.py primary      # one of them (primary or alternate)
    python3 tools/make_scenes.py --check      # fails when a committed file differs from what they write

The output is reproducible (seeded) and committed; docs/content.md describes it.
"""
import filecmp
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenes import alternate, builders, primary  # noqa: E402

FLOWS = {"primary": primary.main, "alternate": alternate.main}



def check(chosen):
    """Writes into a scratch folder and compares every file with the committed one."""
    committed = builders.ASSETS
    with tempfile.TemporaryDirectory() as scratch:
        builders.ASSETS = scratch
        for flow in chosen:
            FLOWS[flow]()
        stale = []
        for folder, _, files in os.walk(scratch):
            for name in files:
                made = os.path.join(folder, name)
                rel = os.path.relpath(made, scratch)
                kept = os.path.join(committed, rel)
                if not os.path.exists(kept) or not filecmp.cmp(made, kept, shallow=False):
                    stale.append(rel)
    for rel in sorted(stale):
        print("assets/%s differs from what tools/scenes writes" % rel, file=sys.stderr)
    if stale:
        print("run python3 tools/make_scenes.py and commit the result", file=sys.stderr)
    return 1 if stale else 0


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
