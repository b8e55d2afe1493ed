"""The city both flows play in: the road grid, the river and its bridges, the ground, the
buildings, parks and the skyline past the river.
"""
import math

from .builders import (WHITE, cube, mat, mr, obj, stream)

GRID = [-160, -80, 0, 80, 160]

ROAD_W = 12

RIVER = (200, 240)

GROUND_DEPTH = 20  # m

NORTH_ROAD_Z = 280

BUILDING_COLS = [(0.85, 0.82, 0.75, 1), (0.75, 0.8, 0.86, 1), (0.9, 0.78, 0.65, 1), (0.7, 0.72, 0.76, 1),
                 (0.95, 0.9, 0.8, 1), (0.65, 0.7, 0.78, 1)]


def road_segment(name, x0, z0, x1, z1):
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    length = math.hypot(x1 - x0, z1 - z0)
    yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
    return obj(name, [cx, 0.02, cz], [0, yaw, 0], [ROAD_W / 10, 1, length / 10],
               comps=[mr("Plane", mat(base="Road", textureScale=[1, round(length / 12, 2)]))])


def city():
    ch = []
    # Ground: two banks of solid ground with the river between them.
    south_len = RIVER[0] + 260
    # The slabs are deep (top at y = 0): a car tumbling at speed must not pass through them
    # within one physics step.
    ch.append(obj("GroundSouth", [0, -GROUND_DEPTH / 2, (RIVER[0] - 260) / 2], tag="NotFail",
                  comps=[{"type": "BoxCollider", "size": [520, GROUND_DEPTH, south_len]}],
                  children=[obj("Grass", [0, GROUND_DEPTH / 2, 0], scale=[52, 1, south_len / 10],
                                comps=[mr("Plane", mat(base="Grass", textureScale=[26, south_len / 20]))])]))
    north_len = 160
    ch.append(obj("GroundNorth", [0, -GROUND_DEPTH / 2, RIVER[1] + north_len / 2], tag="NotFail",
                  comps=[{"type": "BoxCollider", "size": [520, GROUND_DEPTH, north_len]}],
                  children=[obj("Grass", [0, GROUND_DEPTH / 2, 0], scale=[52, 1, north_len / 10],
                                comps=[mr("Plane", mat(base="Grass", textureScale=[26, 8]))])]))
    rw = RIVER[1] - RIVER[0]
    # River bed: top at y = -5.5, as deep as the banks' slabs.
    ch.append(obj("River", [0, -5.5 - GROUND_DEPTH / 2, (RIVER[0] + RIVER[1]) / 2], tag="Water",
                  comps=[{"type": "BoxCollider", "size": [520, GROUND_DEPTH, rw + 20]}],
                  children=[obj("Water", [0, GROUND_DEPTH / 2 + 2.9, 0], scale=[52, 1, rw / 10],
                                comps=[mr("Plane", mat(base="Water", textureScale=[20, 3]))])]))
    # Invisible walls around the edge of the world: a car that leaves the road at speed stops
    # there instead of falling off the map.
    south_edge, north_edge = (RIVER[0] - 260) / 2 - south_len / 2, RIVER[1] + north_len
    mid_z, span_z = (south_edge + north_edge) / 2, north_edge - south_edge
    # Thick, so that even a car at top speed cannot pass one within a physics step.
    t = 50
    # They reach down past the river bed, whose ends are open too.
    for nm, pos, size in (("EdgeWest", [-260 - t / 2, 25, mid_z], [t, 110, span_z + 2 * t]),
                          ("EdgeEast", [260 + t / 2, 25, mid_z], [t, 110, span_z + 2 * t]),
                          ("EdgeSouth", [0, 25, south_edge - t / 2], [520 + 2 * t, 110, t]),
                          ("EdgeNorth", [0, 25, north_edge + t / 2], [520 + 2 * t, 110, t])):
        ch.append(obj(nm, pos, tag="NotFail", comps=[{"type": "BoxCollider", "size": size}]))
    # Banks (concrete walls) so the gap reads as a drop.
    for z, nm in ((RIVER[0], "BankSouth"), (RIVER[1], "BankNorth")):
        ch.append(cube(nm, [0, -1.5, z], [520, 3, 1.0], mat(base="Concrete")))
    # Streets
    roads = []
    for x in GRID:
        roads.append(road_segment("RoadNS%d" % x, x, -200, x, RIVER[0] - 2))
    for z in GRID:
        roads.append(road_segment("RoadEW%d" % z, -200, z, 200, z))
    roads.append(road_segment("RoadNorth", -200, NORTH_ROAD_Z, 200, NORTH_ROAD_Z))
    roads.append(road_segment("HospitalDrive", 0, NORTH_ROAD_Z, 0, 300))
    # Junction squares: plain asphalt over the lane markings.
    for x in GRID:
        for z in GRID:
            roads.append(obj("J%d_%d" % (x, z), [x, 0.03, z], scale=[ROAD_W / 10, 1, ROAD_W / 10],
                             comps=[mr("Plane", mat(base="Asphalt"))]))
    ch.append(obj("Streets", children=roads))
    # Blocks: sidewalks and buildings, parks.
    blocks = []
    parks = {(-120, -40), (40, 120), (120, -120), (-40, 40)}
    for i in range(len(GRID) - 1):
        for j in range(len(GRID) - 1):
            cx = (GRID[i] + GRID[i + 1]) / 2
            cz = (GRID[j] + GRID[j + 1]) / 2
            inner = 80 - ROAD_W
            bl = []
            bl.append(cube("Sidewalk", [0, 0.08, 0], [inner, 0.16, inner], mat(base="Concrete", textureScale=[8, 8])))
            if (cx, cz) in parks:
                bl.append(
                    cube("Lawn", [0, 0.17, 0], [inner - 4, 0.04, inner - 4], mat(base="Grass", textureScale=[6, 6]))
                )
                trees = stream("park trees", cx, cz)
                for k in range(9):
                    tx, tz = trees.uniform(-26, 26), trees.uniform(-26, 26)
                    s = trees.uniform(3, 5)
                    bl.append(
                        obj(
                            "Tree%d" % k,
                            [tx, 0, tz],
                            children=[
                                obj(
                                    "Trunk",
                                    [0, 1.2, 0],
                                    scale=[0.5, 1.2, 0.5],
                                    comps=[mr("Cylinder", mat((0.45, 0.3, 0.18, 1)))],
                                ),
                                obj(
                                    "Crown",
                                    [0, 2.4 + s / 2, 0],
                                    scale=[s, s, s],
                                    comps=[mr("Sphere", mat((0.22, 0.55 + trees.uniform(-0.08, 0.08), 0.22, 1)))],
                                ),
                            ],
                        )
                    )
                bl.append(cube("Pond", [8, 0.2, -6], [14, 0.04, 10], mat(base="Water")))
            else:
                # 2x2 buildings per block
                for bx in (-15, 15):
                    for bz in (-15, 15):
                        r = stream("building", cx, cz, bx, bz)
                        h = r.choice([12, 16, 20, 26, 34, 42])
                        w = r.uniform(20, 26)
                        d = r.uniform(20, 26)
                        col = r.choice(BUILDING_COLS)
                        base = r.choice(["Building", "Brick", "Building"])
                        bl.append(obj("Building%d%d" % (bx > 0, bz > 0), [bx, h / 2, bz], scale=[w, h, d],
                                      comps=[mr("Cube", mat(col, base=base, textureScale=[round(w / 6), round(h / 4)])),
                                             {"type": "BoxCollider"}]))
                        bl.append(
                            cube(
                                "RoofTop%d%d" % (bx > 0, bz > 0),
                                [bx, h + 0.6, bz],
                                [w * 0.4, 1.2, d * 0.4],
                                mat((0.5, 0.5, 0.52, 1)),
                            )
                        )
            blocks.append(obj("Block%d_%d" % (i, j), [cx, 0, cz], children=bl))
    ch.append(obj("Blocks", children=blocks))
    # Street lamps along the central avenue.
    lamps = []
    for z in range(-180, 200, 40):
        for x in (-7.5, 7.5):
            lamps.append(obj("Lamp", [x, 0, z + 20], children=[
                obj("Pole", [0, 3, 0], scale=[0.2, 3, 0.2], comps=[mr("Cylinder", mat((0.3, 0.32, 0.35, 1)))]),
                cube("Head", [0, 6.1, 0], [0.6, 0.25, 0.6], mat(WHITE, emission=[0.9, 0.85, 0.6, 1]))]))
    ch.append(obj("StreetLamps", children=lamps))
    # North bank: hospital with helipad.
    hosp = [
        cube(
            "Main",
            [0, 12, 0],
            [60, 24, 24],
            mat((0.95, 0.96, 0.98, 1), base="Building", textureScale=[10, 6]),
            collider=True,
        ),
        cube(
            "WingL",
            [-38, 8, 4],
            [18, 16, 18],
            mat((0.9, 0.93, 0.97, 1), base="Building", textureScale=[3, 4]),
            collider=True,
        ),
        cube(
            "WingR",
            [38, 8, 4],
            [18, 16, 18],
            mat((0.9, 0.93, 0.97, 1), base="Building", textureScale=[3, 4]),
            collider=True,
        ),
        cube("Sign", [0, 20, -12.1], [24, 4, 0.2], mat((0.85, 0.1, 0.12, 1), emission=[0.4, 0.02, 0.02, 1])),
        cube("CrossV", [0, 28, -6], [2.5, 8, 0.6], mat((0.9, 0.1, 0.12, 1), emission=[0.5, 0.05, 0.05, 1])),
        cube("CrossH", [0, 28, -6], [8, 2.5, 0.6], mat((0.9, 0.1, 0.12, 1), emission=[0.5, 0.05, 0.05, 1])),
        cube("Helipad", [16, 24.1, 2], [14, 0.2, 14], mat((0.3, 0.32, 0.35, 1)), collider=True, tag="NotFail"),
        cube("HelipadH", [16, 24.25, 2], [1.2, 0.05, 7], mat(WHITE, unlit=True)),
        cube("HelipadH2", [13.5, 24.25, 2], [1.0, 0.05, 1.0], mat(WHITE, unlit=True)),
        cube("Forecourt", [0, 0.05, -22], [40, 0.1, 20], mat(base="Concrete", textureScale=[6, 3])),
        cube("Canopy", [0, 4.5, -15], [16, 0.4, 6], mat((0.85, 0.1, 0.12, 1))),
    ]
    for k, x in enumerate((-22, -12, 12, 22)):
        hosp.append(obj("Tree%d" % k, [x, 0, -28], children=[
            obj("Crown", [0, 3, 0], scale=[3, 3, 3], comps=[mr("Sphere", mat((0.25, 0.58, 0.25, 1)))])]))
    ch.append(obj("Hospital", [0, 0, 332], children=hosp))
    # Far-side skyline so the north bank is not empty.
    sky = []
    for k in range(14):
        x = -190 + k * 28
        if abs(x) < 60: continue
        r = stream("north skyline", k)
        h = r.choice([14, 22, 30])
        sky.append(cube("Tower%d" % k, [x, h / 2, 330 + r.uniform(-10, 10)], [20, h, 20],
                        mat(r.choice(BUILDING_COLS), base="Building", textureScale=[3, 5]), collider=True))
    ch.append(obj("NorthSkyline", children=sky))
    return obj("City", children=ch)
