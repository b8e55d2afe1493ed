#!/usr/bin/env python3
"""Takes the README's camera-moment pictures (docs/img/moment_*.png) from the game as it is.

    python3 tools/moment_pictures.py [--binary build/skybus] [--out docs/img]

Each picture is a windowed run under SDL's offscreen driver of a copy of the primary level scene
in which the level's start point stands where the moment happens: the bus starts on the doctors'
box, on the patient's box, in the slow-motion zone, in the hospital's ring gate. The doctors' stop
and the zone slide onto the bus a moment after the start, as a bus drives into them (one that
starts inside them is there before the level has set its cameras up). The copies live in a
temporary folder.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# picture name, level, where the bus starts (x, z), seconds into the level, what slides onto it
MOMENTS = [
    ("moment_boarding", 2, (-77, -92), 2.0, "DoctorsStop"),
    ("moment_nurses", 2, (-77, 68), 4.6, None),
    ("moment_slowmotion", 2, (-77, 25), 2.0, "SlowMotionZone"),
    ("moment_finale", 3, (0, 312), 2.6, None),
]
SLIDE = 40  # m: how far ahead of its place the sliding part starts


def find(objs, path):
    parts = path.split("/")
    cur = next(o for o in objs if o.get("name") == parts[0])
    for p in parts[1:]:
        cur = next(c for c in cur.get("children", []) if c.get("name", c.get("prefab")) == p)
    return cur


def scene_for(base, level, start, slide):
    doc = json.loads(json.dumps(base))
    s = find(doc["objects"], "StartPoints/Start%d" % level)
    s["position"] = [start[0], s["position"][1], start[1]]
    if slide:
        part = find(doc["objects"], "Levels/Level%d/%s" % (level, slide))
        x, y, z = part.get("position", [0, 0, 0])
        part.setdefault("components", []).append(
            {
                "type": "Animation",
                "clip": "Slide",
                "clips": [
                    {
                        "name": "Slide",
                        "length": 1.0,
                        "wrap": "Once",
                        "tracks": [
                            {"path": "", "position": [[0, x, y, z + SLIDE], [0.5, x, y, z + SLIDE], [1.0, x, y, z]]}
                        ],
                    }
                ],
            }
        )
        part["position"] = [x, y, z + SLIDE]
    return doc


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "skybus"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "img"))
    ap.add_argument("--size", default="480x270")
    a = ap.parse_args()
    with open(os.path.join(ROOT, "assets", "scenes", "primary", "scene1.json")) as f:
        base = json.load(f)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory() as tmp:
        for name, level, start, seconds, slide in MOMENTS:
            scene = os.path.join(tmp, name + ".json")
            with open(scene, "w") as f:
                json.dump(scene_for(base, level, start, slide), f)
            out = os.path.join(a.out, name + ".png")
            # a fresh store each time: the pictures show what a level pays, not this machine's saves
            data = tempfile.mkdtemp(dir=tmp)
            r = subprocess.run([a.binary, "--data-dir", data, "--scene", scene, "--level", str(level), "--size", a.size,
                                "--screenshot", out, "--seconds", str(seconds)], env=env,
                               capture_output=True, text=True)
            lines = [l for l in r.stdout.splitlines() if l.startswith("screenshot:")]
            print(lines[-1] if lines else "%s: no picture (exit %d)\n%s" % (name, r.returncode, r.stderr[-400:]))
            if r.returncode != 0:
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
