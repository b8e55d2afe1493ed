#!/usr/bin/env python3
"""Writes the shipped scenes, prefabs, build lists and sounds of both flows into assets/.

    python3 tools/make_scenes.py              # both flows
    python3 tools/make_scenes.py primary      # one of them (primary or alternate)

The output is reproducible (seeded) and committed; docs/content.md describes it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenes import alternate, primary  # noqa: E402

FLOWS = {"primary": primary.main, "alternate": alternate.main}

if __name__ == "__main__":
    chosen = sys.argv[1:] or list(FLOWS)
    unknown = [f for f in chosen if f not in FLOWS]
    if unknown:
        sys.exit("unknown flow %s (choose from %s)" % (", ".join(unknown), ", ".join(FLOWS)))
    for flow in chosen:
        FLOWS[flow]()
