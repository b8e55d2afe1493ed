#!/usr/bin/env python3
"""Writes the figures of bench/results.json into docs/performance.md, between the
<!-- bench:NAME --> and <!-- /bench:NAME --> markers (targets, frames, level1, loads, memory,
windowed), so the document always shows the latest run. Run after scripts/bench."""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def fmt(v, digits=0):
    return f"{v:.{digits}f}"


def targets(r):
    rows = {row["cars"]: row for row in r["frameCost"]}
    at100, at200 = rows.get(100), rows.get(200)
    loads = r["sceneLoads"]
    slowest = max(loads, key=lambda l: l["loadMs"])
    # Steady state: the traffic loop. Level 1 moves on (doctors board, coins are taken), and each
    # such event may allocate once; its figures are shown beside.
    steady = [row[k][f] for row in r["frameCost"] for k in ("engineCars", "game")
              for f in ("allocsPerFrame", "bulletHeapPerFrame")]
    l1 = r["level1"]
    def status(ok, text):
        return ("met: " if ok else "**missed**: ") + text

    out = ["| Target | Status (run below) |", "|---|---|"]
    if at100:
        ratio = at100["gameOverBare"]
        eng = at100["engineCars"]["p50"] / at100["bare"]["p50"]
        out.append(f"| 100 AI cars: game / bare Bullet <= 1.5 at p50 | {status(ratio <= 1.5, fmt(ratio, 2))} "
                   f"(engine cars without the driver: {fmt(eng, 2)}) |")
        ms = at100["game"]["p50"] / 1000
        out.append(f"| 100 AI cars: whole frame <= 2 ms p50, one core | {status(ms <= 2, fmt(ms, 2) + ' ms')} |")
    if at100 and at200:
        g = at200["gameOver100Cars"]
        out.append(f"| linear growth: 200 cars <= 2.2 x 100 cars | {status(g <= 2.2, fmt(g, 2))} |")
    out.append("| zero heap allocations per frame in steady state | "
               + status(max(steady) == 0, f"{fmt(max(steady), 2)} operator-new allocations and Bullet heap blocks a "
                        "frame at every car count")
               + f"; level 1: {fmt(l1['allocsPerFrame'], 2)} operator new a frame (one-off, as its story moves on), "
               f"Bullet's {fmt(l1['bulletAllocsPerFrame'], 1)} requests a frame all served by its pool "
               f"({fmt(l1['bulletHeapPerFrame'], 2)} from the heap) |")
    out.append(f"| every scene loads in under 100 ms | "
               + status(slowest["loadMs"] < 100, f"slowest is {slowest['flow']} {slowest['scene']}, "
                        f"{fmt(slowest['loadMs'], 1)} ms") + " |")
    return out


def frames(r):
    out = ["| cars | bare p50 | bare p99 | engine p50 | engine p99 | game p50 | game p99 | physics p50 | logic p50 | "
           "rest p50 | game / bare | engine / bare | game / game@100 | allocs/frame | Bullet requests/frame | "
           "Bullet heap blocks/frame |",
           "|" + "---:|" * 16]
    for row in r["frameCost"]:
        b, e, g = row["bare"], row["engineCars"], row["game"]
        none = row["cars"] == 0
        out.append("| " + " | ".join([
            str(row["cars"]), fmt(b["p50"]), fmt(b["p99"]), fmt(e["p50"]), fmt(e["p99"]), fmt(g["p50"]), fmt(g["p99"]),
            fmt(g["physicsP50"]), fmt(g["logicP50"]), fmt(g["restP50"]),
            "—" if none else fmt(row["gameOverBare"], 2), "—" if none else fmt(e["p50"] / b["p50"], 2),
            fmt(row.get("gameOver100Cars", 0), 2), fmt(g["allocsPerFrame"], 2), fmt(g["bulletAllocsPerFrame"], 2),
            fmt(g["bulletHeapPerFrame"], 2)]) + " |")
    return out


def level1(r):
    l = r["level1"]
    return [f"Level 1 (`scene1`, {l['vehicles']} vehicles, level 1 selected, bus on the gas): p50 {fmt(l['p50'])} µs, "
            f"p99 {fmt(l['p99'])} µs; physics {fmt(l['physicsP50'])}, logic {fmt(l['logicP50'])}, rest "
            f"{fmt(l['restP50'])}; {fmt(l['allocsPerFrame'], 2)} operator-new allocations a frame, "
            f"{fmt(l['bulletAllocsPerFrame'], 1)} Bullet requests a frame, {fmt(l['bulletHeapPerFrame'], 2)} of them "
            "from the heap."]


def loads(r):
    out = ["| flow | # | scene | load ms | first frame ms | objects |", "|---|---:|---|---:|---:|---:|"]
    for l in r["sceneLoads"]:
        out.append(f"| {l['flow']} | {l['index']} | {l['scene']} | {fmt(l['loadMs'], 2)} | {fmt(l['firstFrameMs'], 2)} | "
                   f"{l['objects']} |" + (f" error: {l['error']}" if "error" in l else ""))
    return out


def memory(r):
    return [f"Peak resident memory of the headless traffic with 100 cars (a fresh process): "
            f"{fmt(r['peakRssKiB100Cars'] / 1024, 1)} MiB."]


def windowed(r):
    out = ["| scene | p50 ms | p99 ms | mean ms |", "|---|---:|---:|---:|"]
    for w in r.get("windowed", []):
        if "error" in w:
            out.append(f"| {w['scene']} | {w['error']} | | |")
        else:
            out.append(f"| {w['scene']} | {fmt(w['p50Ms'], 1)} | {fmt(w['p99Ms'], 1)} | {fmt(w['meanMs'], 1)} |")
    return out


def main():
    results = json.loads((ROOT / "bench/results.json").read_text())
    doc_path = ROOT / "docs/performance.md"
    doc = doc_path.read_text()
    for name, make in [("targets", targets), ("frames", frames), ("level1", level1), ("loads", loads),
                       ("memory", memory), ("windowed", windowed)]:
        pattern = re.compile(rf"(<!-- bench:{name} -->\n).*?(<!-- /bench:{name} -->)", re.S)
        if not pattern.search(doc):
            sys.exit(f"docs/performance.md: no <!-- bench:{name} --> ... <!-- /bench:{name} --> section")
        doc = pattern.sub(lambda m: m.group(1) + "\n".join(make(results)) + "\n" + m.group(2), doc)
    doc_path.write_text(doc)
    print("docs/performance.md: tables written from bench/results.json")


if __name__ == "__main__":
    main()
