#!/usr/bin/env python3
"""Writes the figures of bench/results.json into docs/performance.md, between the
<!-- bench:NAME --> and <!-- /bench:NAME --> markers (targets, city, frames, level1, loads,
generated, memory, windowed, windowed-memory), so the document always shows the latest run. Run
after scripts/bench (an argument names another results file; --only NAME,... writes those
sections alone)."""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def fmt(v, digits=0):
    return f"{v:.{digits}f}"


def status(ok, text):
    return ("met: " if ok else "**missed**: ") + text


def pending(text):
    return "not measured in this run: " + text


def windowed_row(r, scene, width=1280, height=720):
    """The windowed row of a scene at a size (rows without a size are 1280 x 720), or None."""
    for w in r.get("windowed", []):
        if w.get("scene") == scene and w.get("width", 1280) == width and w.get("height", 720) == height \
                and "error" not in w:
            return w
    return None


def memory_shares(w):
    """(the GL driver's, the game's own) MiB of a windowed row's resident pages, or None. The
    game's own: the pages of every file but the driver's and its heap blocks at the heap's
    peak; the driver's: the pages of its files and every other anonymous page (its heap, its
    threads' stacks, its compiled code)."""
    m, heap = w.get("memory"), w.get("heapAtPeak")
    if not m or not heap:
        return None
    game = m["otherFilesMiB"] + heap["gameMiB"]
    return m["residentMiB"] - game, game


def level1_memory_target(lvl):
    """The target row of windowed level 1's peak, with what of it is the GL driver's."""
    mib = lvl["peakRssMiB"]
    text = status(mib * 1.048576 <= 120, f"{fmt(mib)} MiB ({fmt(mib * 1.048576)} MB)")
    shares = memory_shares(lvl)
    if shares:
        driver, game = shares
        left = 120 - driver * 1.048576
        text += (f"; of what it holds after the timed frames, the GL driver's {fmt(driver)} MiB "
                 f"({fmt(driver * 1.048576)} MB, {fmt(lvl['memory']['glDriverFilesMiB'])} MiB of it its files) "
                 f"leave the game {fmt(max(left, 0))} MB of the 120, and the game's own share is {fmt(game)} MiB "
                 f"({fmt(lvl['memory']['otherFilesMiB'])} of files, {fmt(lvl['heapAtPeak']['gameMiB'])} of heap)")
    return f"| windowed level 1: <= 120 MB peak resident | {text} |"


def windowed_targets(r):
    """The targets table's rows of the windowed game (skybus_bench --windowed-only measures them alone)."""
    lvl = windowed_row(r, "scene1")
    menu = windowed_row(r, "Mainmenu")
    wide = windowed_row(r, "scene1", 2400, 1080)
    out = []
    if lvl:
        menu_ratio = f" ({fmt(lvl['overMainMenu'], 2)} x the main menu drawn in the same rounds)" \
            if "overMainMenu" in lvl else ""
        out.append(f"| windowed level 1, 1280 x 720, llvmpipe: >= 60 fps at p50 (<= 16.7 ms) | "
                   f"{status(lvl['p50Ms'] <= 16.7, fmt(lvl['p50Ms'], 1) + ' ms')}{menu_ratio} |")
        if "draws" in lvl and "shadowDraws" in lvl:
            drawn = f"{lvl['draws']} draws, {lvl['shadowDraws']} shadow draws"
            out.append(
                f"| windowed level 1: <= 150 draws and <= 60 shadow draws a frame | "
                f"{status(lvl['draws'] <= 150 and lvl['shadowDraws'] <= 60, drawn)} |"
            )
        else:
            out.append("| windowed level 1: <= 150 draws and <= 60 shadow draws a frame | "
                       + pending("the windowed rows carry no \"draws\" / \"shadowDraws\"") + " |")
        if wide:
            k = wide["p50Ms"] / lvl["p50Ms"]
            by_menu = f" (over the main menu of the same rounds: {fmt(wide['overMainMenu'], 2)} against " \
                      f"{fmt(lvl['overMainMenu'], 2)}, {fmt(wide['overMainMenu'] / lvl['overMainMenu'], 2)})" \
                if "overMainMenu" in wide and "overMainMenu" in lvl else ""
            out.append(f"| windowed level 1: 2400 x 1080 <= 1.4 x the 720p frame | "
                       f"{status(k <= 1.4, fmt(k, 2))}{by_menu} |")
        else:
            out.append("| windowed level 1: 2400 x 1080 <= 1.4 x the 720p frame | "
                       + pending("no scene1 row with \"width\": 2400, \"height\": 1080") + " |")
    else:
        out.append("| windowed level 1, 1280 x 720 | " + pending("no windowed scene1 row (--no-windowed?)") + " |")
    if menu:
        out.append(f"| windowed main menu <= 8 ms | {status(menu['p50Ms'] <= 8, fmt(menu['p50Ms'], 1) + ' ms')} |")
    else:
        out.append("| windowed main menu <= 8 ms | " + pending("no windowed Mainmenu row") + " |")
    if r.get("windowedFromEarlierRun"):
        # The rows were kept from the results file this run replaced (skybus_bench --no-windowed).
        out = [line[:-2] + " (windowed rows of an earlier run) |" for line in out]
    if lvl and "peakRssMiB" in lvl:
        out.append(level1_memory_target(lvl))
    return out


def targets(r):
    city = {row["cars"]: row for row in r.get("city", [])}
    at100, at200 = city.get(100), city.get(200)
    l1 = r["level1"]
    out = ["| Target | Status (run below) |", "|---|---|"]
    def ratio(row, key):
        """A ratio against a bare world, None where there is none (its cars did not drive)."""
        return row.get(key)

    def no_drive(bare):
        return "no ratio: the bare world's cars did not drive (" + bare["drive"]["fault"].strip("; ") + ")"

    if at100:
        fair = at100["fairBare"]
        q = ratio(at100, "gameOverFairBare")
        out.append("| shipped city, 100 AI cars: game / fair bare Bullet <= 1.3 at p50 | " +
                   (f"{status(q <= 1.3, fmt(q, 2))} ({fmt(at100['game']['p50'])} / {fmt(fair['p50'])} µs)"
                    if q is not None else "**missed**: " + no_drive(fair)) + " |")
        ms = at100["game"]["p50"] / 1000
        out.append(f"| shipped city, 100 AI cars: whole frame <= 1.5 ms p50, one core | "
                   f"{status(ms <= 1.5, fmt(ms, 2) + ' ms')} |")
        b = at100["buildingsOverNone"]
        out.append(f"| the city's buildings add <= 30 % to the 100-car frame | "
                   f"{status(b <= 1.3, '+' + fmt((b - 1) * 100) + ' %')} "
                   f"({at100['gameNoBuildings']['buildingCollidersOff']} building colliders off) |")
    else:
        out.append("| shipped city, 100 AI cars | " + pending("no city rows") + " |")
    for row in [at100, at200]:
        if not row or "careful" not in row:
            continue
        c = row["careful"]
        q = ratio(row, "gameOverCareful")
        out.append(f"| shipped city, {row['cars']} AI cars: game / careful Bullet user <= 0.6 at p50 | " +
                   (f"{status(q <= 0.6, fmt(q, 2))} ({fmt(row['game']['p50'])} / {fmt(c['p50'])} µs)"
                    if q is not None else "**missed**: " + no_drive(c)) + " |")
    if at100 and at200:
        g = at200["gameOver100Cars"]
        out.append(f"| shipped city: 200 cars <= 2.1 x 100 cars | {status(g <= 2.1, fmt(g, 2))} |")
    counted = {row["cars"]: row for row in r.get("cityInstructions", [])}
    for n in (100, 200):
        row = counted.get(n)
        if not row:
            continue
        q = row.get("gameOverCareful")
        out.append(f"| shipped city, {n} AI cars: game / careful Bullet user <= 0.5 in instructions | " +
                   (f"{status(q <= 0.5, fmt(q, 2))} ({fmt(row['gamePerFrame'] / 1e6, 2)} / "
                    f"{fmt(row['carefulPerFrame'] / 1e6, 2)} M a frame)" if q is not None
                    else "**missed**: no ratio, the careful world's cars did not drive") + " |")
    if 100 in counted and 200 in counted and "gameOver100Cars" in counted[200]:
        g = counted[200]["gameOver100Cars"]
        out.append(f"| shipped city: 200 cars <= 2.0 x 100 cars in instructions | {status(g <= 2.0, fmt(g, 2))} |")
    if 100 in counted:
        m = counted[100]["gamePerFrame"] / 1e6
        out.append(
            f"| shipped city, 100 AI cars: <= 3.0 M instructions a frame | {status(m <= 3.0, fmt(m, 2) + ' M')} |"
        )
    runs = [("level 1, " + fmt(l1["frames"] / 3600, 1) + " simulated minutes", l1["allocations"])]
    l30 = r.get("level1At30Hz")
    if l30:
        runs.append(("level 1 at 1/30 s, " + fmt(l30["frames"] / 1800, 1) + " simulated minutes", l30["allocations"]))
    runs += [(f"city, {row['cars']} cars", row["game"]["allocations"]) for row in r.get("city", [])]
    runs += [(f"road loop, {row['cars']} cars", round(row["game"]["allocsPerFrame"] * r["frames"]))
             for row in r.get("frameCost", [])]
    worst = max(n for _, n in runs)
    out.append("| zero heap allocations per frame, over the whole 5-minute level-1 run and the traffic runs | "
               + status(worst == 0, ", ".join(f"{name}: {n}" for name, n in runs)
                        + f" operator-new allocations in all (level 1's second half: {l1['allocationsSecondHalf']})")
               + " |")
    out += windowed_targets(r)
    big = r.get("syntheticLoad")
    if big:
        out.append(f"| a {big['objects']:,}-object scene loads in under 2 s | "
                   f"{status(big['loadMs'] < 2000, fmt(big['loadMs']) + ' ms')} (first frame "
                   f"{fmt(big['firstFrameMs'])} ms more) |")
        if "heapBytesPerObject" in big:
            per = big["heapBytesPerObject"]
            res = big["residentMiBOfScene"]
            held = fmt(per) + " B an object, " + fmt(res) + " MiB resident"
            out.append(
                f"| a scene object holds <= 1 KB; the {big['objects']:,}-object scene <= 250 MB | "
                f"{status(per <= 1024 and res * 1.048576 <= 250, held)}"
                f" (the process's peak, the parse of the scene text included: {fmt(big['peakRssMiB'])} MiB) |"
            )
    return out


def city(r):
    out = [
        "| cars | frames | game p50 | game p99 | physics p50 | logic p50 | fair bare p50 | fair bare p99 | "
        "game / fair | careful p50 | careful p99 | game / careful | no buildings p50 | fair bare, no buildings p50 | "
        "buildings / none | game / game@100 | vehicles | allocations |",
        "|" + "---:|" * 18,
    ]
    for row in r.get("city", []):
        g, f, n, fn = row["game"], row["fairBare"], row["gameNoBuildings"], row["fairBareNoBuildings"]
        c = row.get("careful", {})
        out.append("| " + " | ".join([
            str(row["cars"]), str(g["frames"]), fmt(g["p50"]), fmt(g["p99"]), fmt(g["physicsP50"]), fmt(g["logicP50"]),
            fmt(f["p50"]), fmt(f["p99"]), fmt(row["gameOverFairBare"], 2) if "gameOverFairBare" in row else "—",
            fmt(c.get("p50", 0)), fmt(c.get("p99", 0)),
            fmt(row["gameOverCareful"], 2) if "gameOverCareful" in row else "—", fmt(n["p50"]), fmt(fn["p50"]),
            fmt(row["buildingsOverNone"], 2), fmt(row.get("gameOver100Cars", 0), 2), str(g["vehicles"]),
            str(g["allocations"]) + (" (level ended)" if g.get("levelEnded") else "")]) + " |")
    out += ["", "What the bare worlds' cars did over the timed frames (a world that fails these gets no ratio: "
            "at least 90 % of the wheels on the ground, a mean of 5 km/h, 80 % of the cars 10 m or more):", "",
            "| cars | world | wheels | on the ground | mean km/h | m a car | cars that drove |",
            "|---:|---|---:|---:|---:|---:|---:|"]
    for row in r.get("city", []):
        for name, key in [("fair bare", "fairBare"), ("fair bare, no buildings", "fairBareNoBuildings"),
                          ("careful", "careful")]:
            d = row.get(key, {}).get("drive")
            if not d:
                continue
            out.append(f"| {row['cars']} | {name} | {d['wheels']} | {fmt(d['wheelsInContact'] * 100, 1)} % | "
                       f"{fmt(d['meanSpeedKmh'], 1)} | {fmt(d['meanDistanceM'])} | {fmt(d['carsThatMoved'] * 100)} % |")
    counted = r.get("cityInstructions", [])
    if counted:
        out += ["", f"Instructions a frame (callgrind, the {counted[0]['frames']} timed frames after the warm-up; "
                "careful + wheels: the careful user who also asks the broadphase once for a vehicle's wheels):", "",
                "| cars | game | fair bare | careful | careful + wheels | game / fair | game / careful | "
                "game / careful + wheels | game / game@100 |",
                "|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
        for row in counted:
            def q(key):
                return fmt(row[key], 2) if key in row else "—"
            out.append(
                f"| {row['cars']} | {fmt(row['gamePerFrame'] / 1e6, 2)} M | "
                f"{fmt(row['fairBarePerFrame'] / 1e6, 2)} M | "
                f"{fmt(row['carefulPerFrame'] / 1e6, 2)} M | {fmt(row.get('carefulWheelsPerFrame', 0) / 1e6, 2)} M | "
                f"{q('gameOverFairBare')} | {q('gameOverCareful')} | {q('gameOverCarefulWheels')} | "
                f"{q('gameOver100Cars')} |"
            )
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
    out = []
    for key, hz in [("level1", 60), ("level1At30Hz", 30)]:
        l = r.get(key)
        if not l:
            continue
        out.append(f"Level 1 at 1/{hz} s (`scene1`, {l['vehicles']} vehicles, level 1 selected, countdown stopped, the "
                   f"bus at its start), {l['frames']} frames ({fmt(l['frames'] / (hz * 60), 1)} simulated minutes"
                   f"{', the level ended inside them' if l.get('levelEnded') else ''}): p50 {fmt(l['p50'])} µs, "
                   f"p99 {fmt(l['p99'])} µs; physics {fmt(l['physicsP50'])}, logic {fmt(l['logicP50'])}, rest "
                   f"{fmt(l['restP50'])}; {l['allocations']} operator-new allocations in all "
                   f"({l['allocationsSecondHalf']} in the second half), "
                   f"{fmt(l['bulletAllocsPerFrame'], 1)} Bullet requests a frame, "
                   f"{fmt(l['bulletHeapPerFrame'], 2)} of them from the heap.")
    return "\n\n".join(out).split("\n")


def loads(r):
    out = ["| flow | # | scene | load ms | first frame ms | objects |", "|---|---:|---|---:|---:|---:|"]
    for l in r["sceneLoads"]:
        out.append(
            f"| {l['flow']} | {l['index']} | {l['scene']} | {fmt(l['loadMs'], 2)} | {fmt(l['firstFrameMs'], 2)} | "
            f"{l['objects']} |" + (f" error: {l['error']}" if "error" in l else "")
        )
    return out


def generated(r):
    rows = r.get("syntheticLoads") or ([r["syntheticLoad"]] if "syntheticLoad" in r else [])
    out = ["| objects | roots | load ms | first frame ms | unload ms | destroyed root by root, in creation order, ms | "
           "load µs / object | unload µs / object | heap B / object | resident MiB | peak MiB |",
           "|" + "---:|" * 11]
    for g in rows:
        n = g["objects"]
        order = g.get("destroyInOrderMs")
        out.append("| " + " | ".join([
            f"{n:,}", f"{g.get('roots', 0):,}", fmt(g["loadMs"]), fmt(g["firstFrameMs"]),
            fmt(g["unloadMs"]) if "unloadMs" in g else "—", fmt(order) if order is not None else "—",
            fmt(g["loadMs"] * 1000 / n, 2), fmt(g["unloadMs"] * 1000 / n, 2) if "unloadMs" in g else "—",
            fmt(g["heapBytesPerObject"]) if "heapBytesPerObject" in g else "—",
            fmt(g["residentMiBOfScene"]) if "residentMiBOfScene" in g else "—",
            fmt(g["peakRssMiB"]) if "peakRssMiB" in g else "—"]) + " |")
    return out


def memory(r):
    return [f"Peak resident memory of the headless traffic with 100 cars (a fresh process): "
            f"{fmt(r['peakRssKiB100Cars'] / 1024, 1)} MiB."]


def windowed(r):
    out = ["(Kept from an earlier run: this one did not measure them.)", ""] if r.get("windowedFromEarlierRun") else []
    out += ["| scene | p50 ms | p99 ms | mean ms | / main menu, same round |",
            "|---|---:|---:|---:|---:|"]
    for w in r.get("windowed", []):
        if "lpNumThreads" in w or "emptyScene" in w:
            continue  # memory rows (windowed_memory)
        if "error" in w:
            out.append(f"| {w['scene']} | {w['error']} | | | |")
        else:
            over = fmt(w["overMainMenu"], 2) if "overMainMenu" in w else "—"
            out.append(f"| {w['scene']} {w.get('width', 1280)} x {w.get('height', 720)} | {fmt(w['p50Ms'], 1)} | "
                       f"{fmt(w['p99Ms'], 1)} | {fmt(w['meanMs'], 1)} | {over} |")
    return out


def windowed_memory(r):
    out = ["| scene | peak MiB (every run) | resident after the timed frames | GL driver's files | other files | "
           "anonymous | heap blocks at the peak: the driver's | the game's | the GL driver's in all | "
           "the game's own |",
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for w in r.get("windowed", []):
        if "error" in w or "memory" not in w:
            continue
        m, heap = w["memory"], w.get("heapAtPeak")
        name = f"{w['scene']} {w.get('width', 1280)} x {w.get('height', 720)}"
        if "lpNumThreads" in w:
            name += f", LP_NUM_THREADS={w['lpNumThreads']}"
        runs = w.get("runsPeakRssMiB", [w.get("peakRssMiB", 0)])
        peak = fmt(w.get("peakRssMiB", 0), 1) + (f" ({', '.join(fmt(v, 1) for v in runs)})" if len(runs) > 1 else "")
        cells = [peak] + [fmt(m[k], 1) for k in ("residentMiB", "glDriverFilesMiB", "otherFilesMiB", "anonymousMiB")]
        shares = memory_shares(w)
        if shares:
            cells += [fmt(v, 1) for v in (heap["driverMiB"], heap["gameMiB"], shares[0], shares[1])]
        else:
            cells += ["—", "—", "—", "—"]
        out.append(f"| {name} | " + " | ".join(cells) + " |")
    return out


SECTIONS = [("targets", targets), ("city", city), ("frames", frames), ("level1", level1), ("loads", loads),
            ("generated", generated), ("memory", memory), ("windowed", windowed),
            ("windowed-memory", windowed_memory)]


def main():
    args = sys.argv[1:]
    only = None
    if args[:1] == ["--only"]:
        # Some sections alone, e.g. from a results file of skybus_bench --windowed-only.
        only = set(args[1].split(","))
        args = args[2:]
    source = pathlib.Path(args[0]) if args else ROOT / "bench/results.json"
    results = json.loads(source.read_text())
    doc_path = ROOT / "docs/performance.md"
    doc = doc_path.read_text()
    for name, make in SECTIONS:
        if only is not None and name not in only:
            continue
        pattern = re.compile(rf"(<!-- bench:{name} -->\n).*?(<!-- /bench:{name} -->)", re.S)
        if not pattern.search(doc):
            sys.exit(f"docs/performance.md: no <!-- bench:{name} --> ... <!-- /bench:{name} --> section")
        doc = pattern.sub(lambda m: m.group(1) + "\n".join(make(results)) + "\n" + m.group(2), doc)
    doc_path.write_text(doc)
    print(f"docs/performance.md: tables written from {source}")


if __name__ == "__main__":
    main()
