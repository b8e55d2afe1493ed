#!/usr/bin/env python3
"""Packs the browser build's data in two parts: pack_data.py ASSETS OUT_FOLDER FILE@PATH...

skybus.data holds what the loading screens need (the build lists, the loading scenes of both
flows, every resource they name, and the files given as FILE@PATH: the UI fonts), so a phone
shows the loading screen after a small download; skybus-rest.data holds every other file of
ASSETS, which the page fetches while the loading screen shows (web/pre.js). A file is in one part
only.

Each part is a little-endian uint32 (the length of a JSON index), the index
[{"path": "/assets/...", "size": N}, ...], then the files' bytes one after the other in the
index's order. The same files give the same bytes."""
import json
import os
import struct
import sys

FIRST, REST = "skybus.data", "skybus-rest.data"


def strings(value):
    """Every string in a JSON document."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)


def needed_by(assets, start):
    """`start` (paths under ASSETS) and every resource they name, and what those name, in turn."""
    resources = os.path.join(assets, "resources")
    found, todo = set(), list(start)
    while todo:
        rel = todo.pop()
        if rel in found:
            continue
        found.add(rel)
        if not rel.endswith(".json"):
            continue
        with open(os.path.join(assets, rel), encoding="utf-8") as f:
            doc = json.load(f)
        for s in set(strings(doc)):
            if "/" in s or ".." in s or not s:
                continue
            for candidate in ("resources/%s.json" % s, "resources/audio/%s.wav" % s):
                if os.path.isfile(os.path.join(resources, os.path.relpath(candidate, "resources"))):
                    todo.append(candidate)
    return found


def loading_screens(assets):
    """The build lists and the first scene of each: the loading screen the game opens on."""
    out = []
    for name in sorted(os.listdir(assets)):
        if not name.endswith(".build.json"):
            continue
        out.append(name)
        with open(os.path.join(assets, name), encoding="utf-8") as f:
            scenes = json.load(f)["scenes"]
        out.append(scenes[0]["file"])
    return out


def write_part(path, files):
    """files: [(file on disk, path in the game's file system)], written in that order."""
    index, blobs = [], []
    for disk, target in files:
        with open(disk, "rb") as f:
            data = f.read()
        index.append({"path": target, "size": len(data)})
        blobs.append(data)
    head = json.dumps(index, separators=(",", ":")).encode("utf-8")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(struct.pack("<I", len(head)))
        f.write(head)
        for b in blobs:
            f.write(b)
    os.replace(tmp, path)


def main():
    assets, out, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
    every = []
    for folder, dirs, names in os.walk(assets):
        dirs.sort()
        for n in sorted(names):
            every.append(os.path.relpath(os.path.join(folder, n), assets).replace(os.sep, "/"))
    first = needed_by(assets, loading_screens(assets))
    start = [(os.path.join(assets, rel), "/assets/" + rel) for rel in every if rel in first]
    start += [tuple(e.split("@", 1)) for e in extra]
    rest = [(os.path.join(assets, rel), "/assets/" + rel) for rel in every if rel not in first]
    write_part(os.path.join(out, FIRST), start)
    write_part(os.path.join(out, REST), rest)


if __name__ == "__main__":
    main()
