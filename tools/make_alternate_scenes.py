#!/usr/bin/env python3
"""Writes the alternate flow's scenes, car prefabs and sounds from primitives.

    python3 tools/make_alternate_scenes.py

Output (committed; the game never runs this): assets/alternate.build.json,
assets/scenes/alternate/*.json, assets/resources/RescueCar1..6.json and
assets/resources/audio/type_click.wav. The city, the UI helpers and the bus look come from
tools/make_primary_scenes.py (imported, never run: the primary output is not touched).
docs/content.md ("Alternate flow content") describes the layout and the route markers.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_primary_scenes as P  # noqa: E402
from make_primary_scenes import (obj, mat, mr, cube, trigger, particles, rect, at, fill, image, text,  # noqa: E402
                                 label, bind, button, panel, canvas, camera, look, look_at_euler,
                                 WHITE, YELLOW, BLUE, GREEN, RED, GREY)

P.rng.seed(2214)          # the imported city draws from this; seeded so the output is reproducible
rng = random.Random(4127)
LANE = 3.0                # right-hand lane offset from a road's centre line (m)
ORANGE = (0.95, 0.6, 0.1, 1)
PURPLE = (0.6, 0.3, 0.9, 1)

# ----------------------------------------------------------------------------- cars

# name, body, accent, length, width, roof height, wheel radius, mass, spring, grip, price caption
CARS = [
    dict(name="Medic Hatch",   body=(0.96, 0.96, 0.98, 1), accent=(0.9, 0.12, 0.12, 1), long=4.2, wide=1.85, roof=1.45, r=0.36, mass=950,  spring=32000, grip=1.6),
    dict(name="Fire Chief",    body=(0.85, 0.1, 0.08, 1),  accent=(1, 0.85, 0.1, 1),    long=4.6, wide=1.9,  roof=1.55, r=0.38, mass=1100, spring=36000, grip=1.6),
    dict(name="Patrol Sedan",  body=(0.12, 0.2, 0.45, 1),  accent=(0.95, 0.95, 0.98, 1), long=4.7, wide=1.9, roof=1.4,  r=0.37, mass=1050, spring=34000, grip=1.7),
    dict(name="Rescue Ranger", body=(0.2, 0.55, 0.25, 1),  accent=(1, 0.6, 0.1, 1),     long=4.5, wide=2.0,  roof=1.8,  r=0.42, mass=1250, spring=40000, grip=1.7),
    dict(name="Sky Sprinter",  body=(1, 0.72, 0.05, 1),    accent=(0.1, 0.1, 0.12, 1),  long=4.4, wide=1.95, roof=1.2,  r=0.36, mass=900,  spring=30000, grip=1.8),
    dict(name="Night Hawk",    body=(0.45, 0.15, 0.6, 1),  accent=(0.2, 0.9, 1, 1),     long=4.8, wide=2.0,  roof=1.3,  r=0.38, mass=1000, spring=33000, grip=1.8),
]
PRICES = [0, 1000, 2000, 3500, 5000, 6000]

def car_model(c, with_wheels=True):
    """Visual car, origin on the ground centre, +Z forward. Returns children."""
    L, W, H, r = c["long"], c["wide"], c["roof"], c["r"]
    base = r + 0.12
    body_h = 0.62
    cab_h = H - body_h - base + r
    ch = [
        cube("Body", [0, base + body_h / 2, 0], [W, body_h, L], mat(c["body"], smoothness=0.7)),
        cube("Cabin", [0, base + body_h + cab_h / 2, -0.25], [W * 0.86, cab_h, L * 0.5], mat(c["body"], smoothness=0.7)),
        cube("Windscreen", [0, base + body_h + cab_h / 2, L * 0.25 - 0.24], [W * 0.8, cab_h * 0.8, 0.05], mat(base="Glass")),
        cube("RearScreen", [0, base + body_h + cab_h / 2, -L * 0.25 - 0.26], [W * 0.8, cab_h * 0.75, 0.05], mat(base="Glass")),
        cube("SideL", [-W * 0.43 - 0.01, base + body_h + cab_h / 2, -0.25], [0.04, cab_h * 0.7, L * 0.44], mat(base="Glass")),
        cube("SideR", [W * 0.43 + 0.01, base + body_h + cab_h / 2, -0.25], [0.04, cab_h * 0.7, L * 0.44], mat(base="Glass")),
        cube("Stripe", [0, base + body_h * 0.55, 0], [W + 0.02, 0.14, L - 0.1], mat(c["accent"])),
        cube("Bonnet", [0, base + body_h + 0.01, L * 0.36], [W * 0.5, 0.03, L * 0.22], mat(c["accent"])),
        cube("RoofBar", [0, base + body_h + cab_h + 0.08, -0.25], [W * 0.6, 0.14, 0.28], mat((0.2, 0.5, 1, 1), emission=[0.1, 0.3, 0.9, 1])),
        cube("RoofBarR", [W * 0.17, base + body_h + cab_h + 0.09, -0.25], [W * 0.24, 0.13, 0.27], mat((1, 0.15, 0.1, 1), emission=[0.9, 0.1, 0.05, 1])),
        cube("HeadL", [-W * 0.32, base + body_h * 0.6, L / 2 + 0.01], [0.38, 0.16, 0.04], mat(WHITE, emission=[0.9, 0.9, 0.75, 1])),
        cube("HeadR", [W * 0.32, base + body_h * 0.6, L / 2 + 0.01], [0.38, 0.16, 0.04], mat(WHITE, emission=[0.9, 0.9, 0.75, 1])),
        cube("TailL", [-W * 0.34, base + body_h * 0.6, -L / 2 - 0.01], [0.34, 0.14, 0.04], mat((0.9, 0.05, 0.05, 1), emission=[0.5, 0.02, 0.02, 1])),
        cube("TailR", [W * 0.34, base + body_h * 0.6, -L / 2 - 0.01], [0.34, 0.14, 0.04], mat((0.9, 0.05, 0.05, 1), emission=[0.5, 0.02, 0.02, 1])),
    ]
    if with_wheels:
        for n, x, z in wheel_spots(c):
            ch.append(obj("Wheel" + n, [x, r, z], scale=[r * 2, r * 2, r * 2],
                          comps=[mr("FamilyCarTyre", mat((0.12, 0.12, 0.13, 1)))]))
    return ch

def wheel_spots(c):
    L, W = c["long"], c["wide"]
    wz, rz = L / 2 - 0.85, -L / 2 + 0.85
    x = W / 2 - 0.18
    return (("FL", -x, wz), ("FR", x, wz), ("RL", -x, rz), ("RR", x, rz))

def car_prefab(name, c):
    """The drivable, flyable car: tag "Player", rigid body, four wheels, both controllers and the
    folded wings PlayerControls animates. No CompAndfail: the alternate levels end through their
    finish and hazards (AltLevelFinish, AltLevelCrash), not through every bump."""
    r = c["r"]
    hub = r + 0.05
    wheels, meshes = [], []
    for n, x, z in wheel_spots(c):
        wheels.append(obj(n, [x, hub, z], comps=[{"type": "WheelCollider", "radius": r, "suspensionDistance": 0.25,
                                                  "suspensionSpring": {"spring": c["spring"], "damper": c["spring"] / 8, "targetPosition": 0.5},
                                                  "forwardFriction": {"stiffness": 1.2}, "sidewaysFriction": {"stiffness": c["grip"]},
                                                  "mass": 25}]))
        meshes.append(obj(n, [x, hub, z], children=[obj("Tyre", scale=[r * 2] * 3,
                                                        comps=[mr("FamilyCarTyre", mat((0.12, 0.12, 0.13, 1)))])]))
    W = c["wide"]
    def wing(s, tagname, anim):
        return obj("LeftWing" if s < 0 else "RightWing", [s * W / 2, r + 0.7, -0.2], tag=tagname, scale=[0.02, 1, 1],
                   comps=[{"type": "Animation", "playAutomatically": False,
                           "clips": [{"name": anim, "length": 0.6, "wrap": "Once",
                                      "tracks": [{"path": "", "scale": [[0, 0.02, 1, 1], [0.6, 1, 1, 1]]}]}]}],
                   children=[cube("Panel", [s * 1.6, 0, 0], [3.2, 0.08, 1.3], mat((0.92, 0.92, 0.95, 1), smoothness=0.7)),
                             cube("Tip", [s * 3.15, 0.2, -0.4], [0.1, 0.45, 0.7], mat(c["accent"]))])
    body_bottom = r + 0.2
    body_top = c["roof"] + 0.05
    comps = [
        {"type": "Rigidbody", "mass": c["mass"], "drag": 0.05, "angularDrag": 0.6},
        {"type": "BoxCollider", "center": [0, (body_bottom + body_top) / 2, 0], "size": [W, body_top - body_bottom, c["long"]]},
        {"type": "NewCarController", "thisController": "buttons",
         "WheelFL": "Wheels/FL", "WheelFR": "Wheels/FR", "WheelRL": "Wheels/RL", "WheelRR": "Wheels/RR",
         "WheelFLtrans": "WheelMeshes/FL", "WheelFRtrans": "WheelMeshes/FR",
         "WheelRLtrans": "WheelMeshes/RL", "WheelRRtrans": "WheelMeshes/RR", "centreofmass": "CentreOfMass"},
        {"type": "FlightController", "enabled": False, "RotationSpeed": 40, "RotationSpeed1": 55},
    ]
    children = [obj("Visual", children=car_model(c, with_wheels=False)), obj("CentreOfMass", [0, 0.3, 0.1]),
                obj("Wheels", children=wheels), obj("WheelMeshes", children=meshes),
                wing(-1, "LeftWings", "LeftWingAnim"), wing(1, "RightWings", "RightWingAnim")]
    o = obj(name, tag="Player", comps=comps, children=children)
    return o

# ----------------------------------------------------------------------------- levels

GRID = P.GRID
START_Z = -190
# Each level: junctions the route turns at (road centres, in order), the finish as a fraction of
# the last leg, centre-line bollards, the time allowed (s) and the brief.
LEVELS = [
    dict(title="First Call", route=[(0, START_Z), (0, 160)], finish=0.8, time=75,
         brief="Straight up Central Avenue to the chequered flag"),
    dict(title="Crosstown", route=[(-80, START_Z), (-80, 0), (160, 0)], finish=0.6, time=90,
         brief="North on West 1st, then right along Market Street"),
    dict(title="Dog Leg", route=[(80, START_Z), (80, -80), (-80, -80), (-80, 160)], finish=0.5, time=110,
         brief="Left at Harbour Road, then north past the park"),
    dict(title="Ring Road", route=[(-160, START_Z), (-160, 160), (160, 160)], finish=0.4, time=110,
         brief="The long way round: up the west edge, then east"),
    dict(title="Downtown Run", route=[(160, START_Z), (160, 0), (0, 0), (0, 160)], finish=0.75, time=120,
         brief="Left into the centre, then north up Central Avenue"),
    dict(title="Zig Zag", route=[(0, START_Z), (0, -80), (160, -80), (160, 160)], finish=0.6, time=120,
         brief="Right at Harbour Road, north on the east edge"),
    dict(title="U-Turn", route=[(-80, START_Z), (-80, 80), (80, 80), (80, -80)], finish=0.5, time=130,
         brief="Up, across and back down: mind the bollards"),
    dict(title="Park Loop", route=[(80, START_Z), (80, 160), (-80, 160), (-80, -80)], finish=0.35, time=140,
         brief="Top of the city and down the west side"),
    dict(title="Rush Hour", route=[(-160, START_Z), (-160, -80), (0, -80), (0, 80), (160, 80)], finish=0.7, time=150,
         brief="Four turns through the busiest streets"),
    dict(title="Grand Tour", route=[(160, START_Z), (160, 160), (-160, 160), (-160, 0)], finish=0.5, time=160,
         brief="The whole city in one run. Don't stop!"),
]

def unit(a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    L = math.hypot(dx, dz)
    return dx / L, dz / L, L

def lane_path(route, finish):
    """Route corners on the right-hand lane: each leg is offset to its right, a corner is where two
    offset legs meet. The last point is the finish, `finish` of the way along the last leg."""
    pts = []
    legs = [unit(route[i], route[i + 1]) for i in range(len(route) - 1)]
    def right(u): return u[1], -u[0]
    rx, rz = right(legs[0])
    pts.append((route[0][0] + rx * LANE, route[0][1] + rz * LANE))
    for i in range(1, len(route) - 1):
        a, b = right(legs[i - 1]), right(legs[i])
        j = route[i]
        # offsets are axis-aligned, so the corner takes the perpendicular component of each leg
        pts.append((j[0] + a[0] * LANE + b[0] * LANE, j[1] + a[1] * LANE + b[1] * LANE))
    last = legs[-1]
    a, b = route[-2], route[-1]
    fx = a[0] + (b[0] - a[0]) * finish
    fz = a[1] + (b[1] - a[1]) * finish
    rx, rz = right(last)
    pts.append((fx + rx * LANE, fz + rz * LANE))
    return pts

def route_length(pts):
    return sum(math.dist(pts[i], pts[i + 1]) for i in range(len(pts) - 1))

def chevron(name, pos, yaw, col=(0.2, 1, 0.35, 1)):
    """A floating arrow sign pointing along `yaw`."""
    g = mat(col, emission=[col[0] * 0.6, col[1] * 0.6, col[2] * 0.6, 1])
    return obj(name, [pos[0], 0, pos[1]], [0, yaw, 0], children=[
        obj("Post", [0, 1.4, 0], scale=[0.12, 1.4, 0.12], comps=[mr("Cylinder", mat(GREY))]),
        cube("Shaft", [0, 3.2, -0.4], [0.35, 0.35, 1.6], g),
        cube("HeadL", [-0.32, 3.2, 0.55], [0.3, 0.35, 1.0], g, euler=[0, -40, 0]),
        cube("HeadR", [0.32, 3.2, 0.55], [0.3, 0.35, 1.0], g, euler=[0, 40, 0])])

def finish_gate(n, pos, yaw, path):
    """The finish: a chequered arch over the lane, a green beam and the trigger that wins the level."""
    ch = [
        cube("PostL", [-3.2, 2.5, 0], [0.4, 5, 0.4], mat(WHITE)),
        cube("PostR", [3.2, 2.5, 0], [0.4, 5, 0.4], mat(WHITE)),
        cube("Banner", [0, 5.2, 0], [7.2, 1.2, 0.2], mat(base="Checker", textureScale=[6, 1]) if False else
             mat(WHITE, base="Checker", textureScale=[6, 1])),
        cube("Strip", [0, 0.04, 0], [6, 0.02, 1.2], mat(WHITE, base="Checker", textureScale=[5, 1], unlit=True)),
        particles("Beam", [0, 0.3, 0], (0.3, 1, 0.45, 0.75), rate=30, speed=6, size=0.8, life=2, radius=2.5, angle=5),
        particles("Sparks", [0, 5.8, 0], (1, 0.9, 0.3, 0.9), rate=20, speed=2, size=0.35, life=1.2, radius=3),
    ]
    zone = trigger("FinishZone", [0, 2.5, 0], [8, 5, 6], comps=[{"type": "AltLevelFinish"}], tag="checkpoint")
    return obj("Finish", [pos[0], 0, pos[1]], [0, yaw, 0], children=[zone] + ch)

def bollard_row(name, a, b, k):
    """Centre-line bollards between two lane corners (on the road's centre, between the lanes):
    touching one is a crash (AltLevelCrash)."""
    ux, uz, L = unit(a, b)
    rx, rz = uz, -ux
    out = []
    for i in range(k):
        t = (i + 1) / (k + 1)
        # back from the lane to the centre line
        x = a[0] + (b[0] - a[0]) * t - rx * LANE
        z = a[1] + (b[1] - a[1]) * t - rz * LANE
        yaw = math.degrees(math.atan2(ux, uz))
        out.append(obj("%s%d" % (name, i), [x, 0, z], [0, yaw, 0],
                       comps=[{"type": "Rigidbody", "isKinematic": True},
                              {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [1.0, 1.2, 4.0]},
                              {"type": "AltLevelCrash"}],
                       children=[cube("Block", [0, 0.45, 0], [0.9, 0.9, 3.8], mat((0.95, 0.95, 0.95, 1), base="Concrete")),
                                 cube("StripeA", [0, 0.92, -1], [0.92, 0.06, 0.9], mat((1, 0.45, 0.05, 1), emission=[0.4, 0.15, 0, 1])),
                                 cube("StripeB", [0, 0.92, 1], [0.92, 0.06, 0.9], mat((1, 0.45, 0.05, 1), emission=[0.4, 0.15, 0, 1])),
                                 obj("Lamp", [0, 1.1, 0], scale=[0.25, 0.2, 0.25],
                                     comps=[mr("Sphere", mat((1, 0.8, 0.1, 1), emission=[1, 0.7, 0, 1], unlit=True))])]))
    return out

def hud_for_level(n, L, T):
    """The level's own overlay: title, brief and a ten-segment time bar the clock empties."""
    segs = []
    for k in range(10):
        col = (0.2, 0.85, 0.35, 1) if k >= 4 else ((1, 0.75, 0.1, 1) if k >= 2 else (0.95, 0.25, 0.2, 1))
        segs.append(obj("Seg%d" % k, comps=[at(0, 0.5, 8 + k * 34, 0, 30, 22), image(col, "rounded")]))
    bar = obj("TimeBar", comps=[at(0.5, 1, 0, -118, 360, 36), image((0.05, 0.1, 0.2, 0.75), "rounded")], children=segs + [
        label("Cap", at(0.5, 0, 0, -14, 360, 24), "TIME  %d:%02d" % (T // 60, T % 60), 18, (0.85, 0.92, 1, 1))])
    head = obj("Brief", comps=[at(0.5, 1, 0, -20, 820, 84), image((0.05, 0.1, 0.2, 0.7), "rounded")], children=[
        label("Title", at(0.5, 1, 0, -8, 800, 34), "LEVEL %d  -  %s" % (n, L["title"].upper()), 24, YELLOW),
        label("Text", at(0.5, 0, 0, 10, 800, 28), L["brief"], 19, WHITE, bold=False)])
    return canvas([head, bar], name="HUD", order=1)

def level(i, L):
    n = i + 1
    pts = lane_path(L["route"], L["finish"])
    T = L["time"]
    ch = []
    # --- route markers (read by the autoplay bot and the docs): P0 start ... Pn the finish
    ch.append(obj("Route", children=[obj("P%d" % k, [p[0], 0.5, p[1]]) for k, p in enumerate(pts)]))
    # --- signs: an arrow before each corner pointing into the new leg, cones on the inside
    signs = []
    for k in range(1, len(pts) - 1):
        a, c, b = pts[k - 1], pts[k], pts[k + 1]
        ux, uz, _ = unit(a, c)
        vx, vz, _ = unit(c, b)
        yaw = math.degrees(math.atan2(vx, vz))
        # on the far side of the junction, straight ahead of the approaching car
        signs.append(chevron("Turn%d" % k, (c[0] + ux * 9, c[1] + uz * 9), yaw))
        for m in range(3):
            signs.append(obj("Cone%d_%d" % (k, m), [c[0] + ux * (5 + m * 2.5) + vx * 0.0 - ux * 0, 0, c[1] + uz * (5 + m * 2.5)],
                             scale=[0.45, 0.45, 0.45], children=[
                                 obj("C", [0, 0.5, 0], comps=[mr("Cylinder", mat((1, 0.4, 0, 1), emission=[0.3, 0.1, 0, 1]))])])
                         if False else obj("Cone%d_%d" % (k, m), [c[0] + ux * 14 + (m - 1) * 2.2 * uz, 0, c[1] + uz * 14 - (m - 1) * 2.2 * ux],
                                           children=[obj("C", [0, 0.5, 0], scale=[0.5, 0.5, 0.5],
                                                         comps=[mr("Cylinder", mat((1, 0.4, 0, 1), emission=[0.3, 0.1, 0, 1]))]),
                                                     cube("Band", [0, 0.6, 0], [0.52, 0.12, 0.52], mat(WHITE))]))
    # an arrow a little after the start, pointing up the first leg
    ux, uz, _ = unit(pts[0], pts[1])
    signs.append(chevron("Go", (pts[0][0] + ux * 25 + uz * 5.5, pts[0][1] + uz * 25 - ux * 5.5), math.degrees(math.atan2(ux, uz))))
    ch.append(obj("Signs", children=signs))
    # --- hazards: centre-line bollards on the longer legs (between the lanes, clear of both)
    haz = []
    for k in range(len(pts) - 1):
        a, b = pts[k], pts[k + 1]
        leg = math.dist(a, b)
        if leg < 120 or (n == 1 and k == 0 and False):
            continue
        haz += bollard_row("Bollard%d_" % k, a, b, 2 + (n + k) % 3)
    # road works beside the finish's leg, on the pavement edge: a visual warning, solid
    ch.append(obj("Hazards", children=haz))
    # --- finish
    a, b = pts[-2], pts[-1]
    yaw = math.degrees(math.atan2(*unit(a, b)[:2]))
    ch.append(finish_gate(n, b, yaw, pts))
    # --- the clock: the time bar empties in tenths; at T the time-up volume (the whole city)
    # switches on around the car and loses the level, unless the finish came first.
    tracks = [{"path": "HUD/TimeBar/Seg%d" % k, "active": [[0, True], [round(T * (k + 1) / 10, 2), False]]}
              for k in range(10)]
    tracks.append({"path": "TimeUp", "active": [[0, False], [T, True]]})
    ch.append(trigger("TimeUp", [0, 20, 0], [700, 120, 800], comps=[{"type": "AltLevelCrash"}], active=False))
    ch.append(hud_for_level(n, L, T))
    comps = [{"type": "Animation", "clip": "Clock",
              "clips": [{"name": "Clock", "length": T + 0.5, "wrap": "Once", "tracks": tracks}]}]
    return obj("Level%d" % n, active=False, comps=comps, children=ch), pts

# ----------------------------------------------------------------------------- traffic

def traffic():
    """Five looped roads around grid blocks (corners 80 m apart), two cars on each, one police car
    chasing the getaway car. No traffic lights: their stop bars would stand in the garage cars'
    way (the cars sit lower than the bus)."""
    loops = [(-160, -160, 0, 0), (0, -160, 160, 0), (-160, 0, 0, 160), (0, 0, 160, 160), (-80, -80, 80, 80)]
    roads, cars, road_pts = [], [], []
    for r, (x0, z0, x1, z1) in enumerate(loops):
        pts = P.loop_points(x0, z0, x1, z1)
        road_pts.append(pts)
        roads.append(obj("Road%d" % (r + 1), comps=[{"type": "WayRoad", "ShowLines": True}],
                         children=[obj("P%d" % i, [p[0], 0.5, p[1]], tag="Way") for i, p in enumerate(pts)]))
    kinds = ["TrafficCar", "SportsCar", "Truck", "TrafficCar", "SportsCar"]
    n = 0
    for r, pts in enumerate(road_pts):
        for k in range(2):
            idx = (k * len(pts)) // 2 + 2
            p, q = pts[idx % len(pts)], pts[(idx + 1) % len(pts)]
            yaw = math.degrees(math.atan2(q[0] - p[0], q[1] - p[1]))
            prefab = kinds[(k + r) % len(kinds)]
            cars.append({"prefab": prefab, "name": "%s%d" % (prefab, n), "position": [round(p[0], 2), 0.6, round(p[1], 2)],
                         "euler": [0, round(yaw, 1), 0],
                         "overrides": {".": {"ISMART": {"Waypoints": "Traffic/Roads/Road%d" % (r + 1), "rayMod": "Yes",
                                                         "currentWaypoint": (idx + 1) % len(pts), "FindWaypoint": False}}}})
            n += 1
    pts = road_pts[3]
    p, q = pts[3], pts[4]
    yaw = math.degrees(math.atan2(q[0] - p[0], q[1] - p[1]))
    cars.append({"prefab": "SportsCar", "name": "Getaway", "tag": "Enemy", "position": [round(p[0], 2), 0.6, round(p[1], 2)],
                 "euler": [0, round(yaw, 1), 0],
                 "overrides": {".": {"ISMART": {"Waypoints": "Traffic/Roads/Road4", "rayMod": "Yes", "currentWaypoint": 4,
                                                 "maxSpeed": 16, "FindWaypoint": False}}}})
    p, q = pts[0], pts[1]
    yaw = math.degrees(math.atan2(q[0] - p[0], q[1] - p[1]))
    cars.append({"prefab": "PoliceCar", "name": "Police", "position": [round(p[0], 2), 0.6, round(p[1], 2)],
                 "euler": [0, round(yaw, 1), 0],
                 "overrides": {".": {"ISMART": {"Waypoints": "Traffic/Roads/Road4", "rayMod": "Yes", "currentWaypoint": 1,
                                                 "FindWaypoint": False}}}})
    return obj("Traffic", children=[obj("Roads", children=roads), obj("Cars", children=cars)])

# ----------------------------------------------------------------------------- level scene

def controls_canvas():
    """The on-screen controls (GameManagers.PlayerControl, shown 0.1 s after start) with the
    PlayerControls that switches driving and flying."""
    car, stick = P.drive_and_fly_buttons()
    pc = "Controls"
    fly = button("FlyButton", at(1, 0.5, -40, 60, 150, 90), "FLY", [bind(pc, "PlayerControls", "FlyButton")], color=BLUE)
    drive = button("CarButton", at(1, 0.5, -40, 60, 150, 90), "DRIVE", [bind(pc, "PlayerControls", "CarCuttonFn")], color=ORANGE, active=False)
    throttle = obj("Throttle", active=False, comps=[at(0.5, 0, 0, 30, 420, 36), {"type": "Slider", "minValue": 500, "maxValue": 1500,
                                                                                  "value": 500, "direction": "LeftToRight"}],
                   children=[label("Label", at(0.5, 1, 0, 22, 300, 30), "THROTTLE", 22)])
    o = canvas([car, stick, fly, drive, throttle], name=pc, order=2)
    o["active"] = False
    o["components"].append({"type": "PlayerControls", "flightThrottle": pc + "/Throttle", "flyButton": pc + "/FlyButton",
                            "CarButton": pc + "/CarButton", "CarPanelButtons": pc + "/CarButtons", "JoyStick": pc + "/JoyStick"})
    return o

def level_hud():
    gm = "LevelManager"
    def g(m, arg=None): return [bind(gm, "GameManagers", m, arg)]
    top = obj("TopBar", comps=[at(1, 1, -20, -20, 80, 64), image((0, 0, 0, 0))], children=[
        button("PauseButton", fill(), "II", g("Pause"), color=ORANGE)])
    def pbtn(name, caption, m, x, col, w=190):
        return button(name, at(0.5, 0, x, 50, w, 70), caption, g(m), color=col, size=26)
    paused = panel("PausePanel", [label("Sub", at(0.5, 0.5, 0, 50, 520, 60), "The city can wait a moment.", 28, (0.8, 0.9, 1, 1), bold=False),
                                  pbtn("ResumeButton", "RESUME", "Pause", -210, GREEN), pbtn("RestartButton", "RESTART", "Restart", 0, BLUE),
                                  pbtn("HomeButton", "MENU", "mainmenu", 210, GREY)], title="PAUSED")
    done = panel("CompletePanel", [label("Sub", at(0.5, 0.5, 0, 50, 560, 60), "You made it in time!", 34, YELLOW),
                                   pbtn("NextButton", "LEVELS", "Next", 210, GREEN), pbtn("RestartButton", "REPLAY", "Restart", 0, BLUE),
                                   pbtn("HomeButton", "MENU", "mainmenu", -210, GREY),
                                   button("MoreGames", at(0.5, 1, 0, -95, 260, 44), "MORE GAMES", g("openOtherGame", 0), color=PURPLE, size=20)],
                  title="LEVEL COMPLETE", card=(0.08, 0.3, 0.16, 0.96))
    failed = panel("FailPanel", [label("Sub", at(0.5, 0.5, 0, 50, 580, 60), "Crashed or out of time. Try again!", 30, WHITE, bold=False),
                                 pbtn("RestartButton", "RETRY", "Restart", 110, BLUE), pbtn("HomeButton", "LEVELS", "Next", -110, GREY)],
                   title="LEVEL FAILED", card=(0.35, 0.08, 0.08, 0.96))
    return canvas([top, paused, done, failed], order=3)

def gameplay():
    objs = look()
    objs.append(obj("LevelManager", comps=[{"type": "GameManagers",
        "CompletePanel": "Canvas/CompletePanel", "FailPanel": "Canvas/FailPanel", "PausePanel": "Canvas/PausePanel",
        "Player": ["PlayerBus/Car%d" % (k + 1) for k in range(6)],
        "Levels": ["Levels/Level%d" % (k + 1) for k in range(10)],
        "LevelPosition": ["StartPoints/Start%d" % (k + 1) for k in range(10)],
        "PlayerBus": "PlayerBus", "PlayerControl": "Controls",
        "otherGamesUrls": ["market://details?id=com.example.skybus.harbour"]}]))
    city = P.city()
    # The river is a drop: driving (or landing) into it loses the level.
    city["children"].append(trigger("RiverDrop", [0, 1, (P.RIVER[0] + P.RIVER[1]) / 2], [520, 4, P.RIVER[1] - P.RIVER[0] - 2],
                                    comps=[{"type": "AltLevelCrash"}]))
    objs.append(city)
    levels, starts = [], []
    for i, L in enumerate(LEVELS):
        lv, pts = level(i, L)
        levels.append(lv)
        starts.append(obj("Start%d" % (i + 1), [pts[0][0], 0.5, pts[0][1]]))
    objs.append(obj("StartPoints", children=starts))
    # Every level starts heading north (+Z): the manager moves PlayerBus and keeps its rotation.
    objs.append(obj("PlayerBus", [LANE, 0.5, START_Z], children=[
        {"prefab": "RescueCar%d" % (k + 1), "name": "Car%d" % (k + 1), "active": False, "position": [0, 0, 0],
         "overrides": {".": {"FlightController": {"throttle": "Controls/Throttle"}}}} for k in range(6)]))
    objs.append(obj("Levels", children=levels))
    objs.append(traffic())
    objs.append(obj("Cameras", children=[
        camera("ChaseCam", [LANE, 5, START_Z - 10], [12, 0, 0], fov=62, tag="MainCamera",
               comps=[{"type": "RCCCarCamera1", "distance": 8, "height": 3.2, "heightOffset": 1.2},
                      {"type": "AudioListener"}])]))
    # the guide arrow rides in front of the chase camera and points at the active level's finish
    objs[-1]["children"][0]["children"] = [obj("Arrow", [0, -1.3, 5], comps=[{"type": "ArrowDirection"}], children=[
        cube("Shaft", [0, 0, -0.12], [0.14, 0.06, 0.7], mat((0.2, 1, 0.3, 1), emission=[0.1, 0.6, 0.15, 1])),
        cube("Tip", [0, 0, 0.28], [0.4, 0.06, 0.24], mat((0.2, 1, 0.3, 1), emission=[0.1, 0.6, 0.15, 1]))])]
    objs.append(controls_canvas())
    objs.append(level_hud())
    return {"objects": objs}

# ----------------------------------------------------------------------------- menus

def menu_backdrop(cam_pos, target, car=0):
    objs = P.backdrop(cam_pos, target, with_bus=False)
    objs.append(obj("HeroCar", [1.5, 0, 6], [0, -30, 0], children=car_model(CARS[car])))
    return objs

def loading():
    objs = menu_backdrop([6, 2.6, -3], [0, 1.2, 8], car=4)
    objs.append(obj("Loader", comps=[{"type": "Loadingscript"}]))
    objs.append(canvas([
        obj("Background", comps=[fill(), image((0.06, 0.04, 0.16, 0.55))]),
        label("Title", at(0.5, 0.5, 0, 170, 1000, 110), "SKYBUS RESCUE", 84, YELLOW),
        label("Tagline", at(0.5, 0.5, 0, 95, 900, 50), "City Cars edition", 32, (0.75, 0.9, 1, 1), bold=False),
        obj("Spinner", comps=[at(0.5, 0.5, 0, -40, 110, 110), image((1, 1, 1, 0.9), "circle"), {"type": "loadingRotator"}],
            children=[obj("Notch", comps=[at(0.5, 1, 0, -14, 28, 28), image(ORANGE, "circle")])]),
        label("Loading", at(0.5, 0.5, 0, -140, 600, 50), "LOADING...", 34, WHITE),
        label("Tip", at(0.5, 0, 0, 60, 1000, 40), "Tip: follow the green arrows and keep off the centre-line bollards", 24, WHITE, bold=False),
    ]))
    return {"objects": objs}

def mainmenu():
    objs = menu_backdrop([-6, 2.4, -4], [1.5, 1.2, 7], car=0)
    objs.append(obj("Music", tag="music", comps=[{"type": "AudioSource", "clip": "music_loop", "loop": True, "playOnAwake": True,
                                                  "volume": 0.5}, {"type": "musicDonotDestroy", "music": "Music"}]))
    M = "MenuManager"
    def b(m, arg=None): return [bind(M, "Mainmenu", m, arg)]
    objs.append(obj(M, comps=[{"type": "Mainmenu", "Mainpnel": "Canvas/MainPanel", "Settingpanel": "Canvas/SettingPanel",
                               "Exitpanel": "Canvas/ExitPanel", "Privacypanel": "Canvas/PrivacyPanel",
                               "soundon": "Canvas/SettingPanel/Card/SoundOnButton", "soundof": "Canvas/SettingPanel/Card/SoundOffButton",
                               "privacyPolicyUrl": "https://example.com/skybus/privacy",
                               "rateUsUrl": "market://details?id=com.example.skybus",
                               "moreGamesUrl": "market://search?q=pub:Example",
                               "otherGamesUrls": ["market://details?id=com.example.skybus.harbour",
                                                  "market://details?id=com.example.skybus.mountain"]}]))
    main = obj("MainPanel", comps=[fill()], children=[
        label("Title", at(0.5, 1, 0, -100, 1000, 120), "SKYBUS RESCUE", 92, YELLOW),
        label("Tagline", at(0.5, 1, 0, -172, 900, 50), "City Cars: ten runs against the clock", 30, WHITE, bold=False),
        button("PlayButton", at(0, 0.5, 120, 40, 320, 110), "PLAY", b("PlayButton"), color=GREEN, size=52),
        button("SettingsButton", at(0, 0.5, 120, -80, 320, 80), "SETTINGS", b("Settingbtnfn"), color=BLUE, size=30),
        button("PrivacyButton", at(0, 0.5, 120, -175, 320, 70), "PRIVACY", b("PrivacyBtnFn"), color=GREY, size=26),
        button("ExitButton", at(1, 1, -30, -30, 150, 64), "EXIT", b("Exitbtnfn"), color=RED, size=26),
        label("OtherTitle", at(1, 0, -190, 150, 340, 30), "MORE FROM US", 20, (0.85, 0.92, 1, 1)),
        button("OtherGame1", at(1, 0, -280, 90, 160, 70), "HARBOUR", b("openOtherGame", 0), color=PURPLE, size=20),
        button("OtherGame2", at(1, 0, -100, 90, 160, 70), "MOUNTAIN", b("openOtherGame", 1), color=PURPLE, size=20),
    ])
    settings = panel("SettingPanel", [
        label("SoundCap", at(0.5, 0.5, -110, 70, 200, 60), "SOUND", 30, WHITE),
        button("SoundOffButton", at(0.5, 0.5, 90, 70, 200, 70), "ON", b("soundonandoff"), color=GREEN, size=28),
        button("SoundOnButton", at(0.5, 0.5, 90, 70, 200, 70), "OFF", b("soundonandoff"), color=GREY, size=28, active=False),
        button("RateButton", at(0.5, 0.5, -200, -30, 180, 66), "RATE US", b("Rateuss"), color=BLUE, size=22),
        button("MoreButton", at(0.5, 0.5, 0, -30, 180, 66), "MORE GAMES", b("Moregamess"), color=BLUE, size=20),
        button("PolicyButton", at(0.5, 0.5, 200, -30, 180, 66), "PRIVACY", b("PrivacyPolicy"), color=BLUE, size=22),
        button("BackButton", at(0.5, 0, 0, 40, 220, 66), "BACK", b("Settingbackbtn"), color=GREY, size=26)], title="SETTINGS", h=420)
    privacy = panel("PrivacyPanel", [
        label("Body", at(0.5, 0.5, 0, 30, 560, 180), "Your progress stays on this device. Ads may use an advertising id.", 26, WHITE, bold=False),
        button("ReadButton", at(0.5, 0, -130, 40, 220, 70), "READ POLICY", b("PrivacyPolicy"), color=BLUE, size=24),
        button("OkButton", at(0.5, 0, 130, 40, 220, 70), "OK", b("PrivacyNoBtnFn"), color=GREEN)], title="PRIVACY")
    exitp = panel("ExitPanel", [label("Body", at(0.5, 0.5, 0, 30, 560, 100), "Leave Skybus Rescue?", 32, WHITE),
                                button("YesButton", at(0.5, 0, -130, 40, 220, 70), "YES", b("exitYes"), color=RED),
                                button("NoButton", at(0.5, 0, 130, 40, 220, 70), "NO", b("NoExitbtnfn"), color=GREEN)], title="EXIT", h=320)
    objs.append(canvas([main, settings, privacy, exitp]))
    return {"objects": objs}

def garage(title="GARAGE"):
    objs = look(sky=(0.2, 0.25, 0.4, 1), horizon=(0.55, 0.6, 0.75, 1), fog=False)
    objs.append(camera("Main Camera", [0, 2.6, -8.5], look_at_euler([0, 2.6, -8.5], [0, 0.9, 0]), fov=50, tag="MainCamera"))
    objs.append(obj("Floor", scale=[6, 1, 6], comps=[mr("Plane", mat(base="Concrete", textureScale=[8, 8]))]))
    objs.append(obj("Turntable", [0, 0.05, 0], scale=[8, 0.1, 8], comps=[mr("Cylinder", mat((0.2, 0.25, 0.35, 1), smoothness=0.8))]))
    objs.append(cube("Backwall", [0, 6, 12], [50, 12, 1], mat((0.12, 0.14, 0.22, 1), base="Brick", textureScale=[12, 3])))
    objs.append(cube("Stripe", [0, 3, 11.4], [50, 0.4, 0.2], mat(ORANGE, emission=[0.5, 0.3, 0, 1])))
    for k, x in enumerate((-6, 6)):
        objs.append(obj("Lamp%d" % k, [x, 5, -2], comps=[{"type": "Light", "lightType": "Point", "color": [1, 0.9, 0.75, 1],
                                                          "intensity": 1.6, "range": 14}]))
    spin = {"type": "Animation", "clip": "Spin", "clips": [{"name": "Spin", "length": 20, "wrap": "Loop",
            "tracks": [{"path": "", "rotation": [[0, 0, 150, 0], [10, 0, 330, 0], [20, 0, 510, 0]]}]}]}
    show = []
    for k, c in enumerate(CARS):
        # the info card rides with its model (shown and hidden with it), on its own canvas
        stats = "SPEED %s   GRIP %s" % ("*" * (3 + (k % 3)), "*" * int(round(c["grip"] * 2.5)))
        card = obj("Info", comps=[at(0, 0.5, 30, 0, 300, 150), image((0.05, 0.1, 0.2, 0.75), "rounded")],
                   children=[label("Name", at(0.5, 1, 0, -30, 280, 40), c["name"].upper(), 28, YELLOW),
                             label("Price", at(0.5, 0.5, 0, 0, 280, 30), "FREE" if k == 0 else "PRICE %d" % PRICES[k], 22, WHITE),
                             label("Stats", at(0.5, 0, 0, 28, 280, 26), stats, 16, (0.8, 0.9, 1, 1), bold=False)])
        show.append(obj("Car%d" % (k + 1), [0, 0, 0], [0, 150, 0], comps=[spin], active=(k == 0),
                        children=car_model(c) + [canvas([card], name="InfoCanvas", order=1)]))
    objs.append(obj("Showroom", [0, 0.1, 0], children=show))
    G = "GarageManager"
    def b(m, arg=None): return [bind(G, "Garage", m, arg)]
    objs.append(obj(G, comps=[{"type": "Garage", "Cars": ["Showroom/Car%d" % (k + 1) for k in range(6)],
                               "Carbuy": ["Canvas/Buy%d" % (k + 2) for k in range(5)], "Next1": "Canvas/NextButton",
                               "totalscore": "Canvas/Balance/Value",
                               "otherGamesUrls": ["market://details?id=com.example.skybus.harbour"]}]))
    buys = [button("Buy%d" % (k + 2), at(0.5, 0, 0, 50, 340, 90), "BUY  %d" % PRICES[k + 1], b("Carbuy%d" % (k + 2)),
                   color=ORANGE, size=36, active=False) for k in range(5)]
    objs.append(canvas([
        label("Title", at(0.5, 1, 0, -55, 900, 80), title, 56, YELLOW),
        obj("Balance", comps=[at(1, 1, -30, -30, 260, 64), image((0.05, 0.1, 0.2, 0.8), "rounded")], children=[
            obj("Icon", comps=[at(0, 0.5, 36, 0, 40, 40), image(YELLOW, "circle")]),
            label("Value", at(0, 0.5, 150, 0, 160, 60), "0", 34, WHITE, "MiddleLeft")]),
        button("PrevButton", at(0.5, 0.5, -270, 0, 100, 100), "<", b("onswitchCarbackfunction"), color=BLUE, size=60),
        button("NextCarButton", at(0.5, 0.5, 270, 0, 100, 100), ">", b("onswitchCarnextfunction"), color=BLUE, size=60),
        button("BackButton", at(0, 1, 30, -30, 150, 64), "BACK", b("GarageBackbtnFn"), color=GREY, size=26),
        button("NextButton", at(1, 0, -40, 50, 260, 90), "DRIVE  >", b("next"), color=GREEN, size=36),
        button("OtherGame", at(0, 0, 30, 40, 200, 56), "MORE GAMES", b("openOtherGame", 0), color=PURPLE, size=20),
    ] + buys))
    return {"objects": objs}

def level_selection():
    objs = P.backdrop([0, 60, -120], [0, 0, 20], with_bus=False)
    L = "LevelManager"
    def b(m, arg=None): return [bind(L, "LevelSelections", m, arg)]
    btns = []
    for k in range(10):
        row, col = divmod(k, 5)
        x = -360 + col * 180
        y = 80 - row * 190
        btns.append(button("Level%d" % (k + 1), at(0.5, 0.5, x, y, 150, 150), str(k + 1), b("MyLevels", k),
                           color=BLUE, size=64, interactable=(k == 0),
                           children=[label("Cap", at(0.5, 0, 0, 18, 146, 30), LEVELS[k]["title"], 17)]))
    objs.append(obj(L, comps=[{"type": "LevelSelections", "CareerModeButtons": ["Canvas/Levels/Level%d" % (k + 1) for k in range(10)],
                               "gamePageUrl": "market://details?id=com.example.skybus",
                               "otherGamesUrls": ["market://details?id=com.example.skybus.harbour"]}]))
    objs.append(canvas([
        obj("Shade", comps=[fill(), image((0.03, 0.06, 0.14, 0.55))]),
        label("Title", at(0.5, 1, 0, -60, 900, 80), "CAREER", 56, YELLOW),
        obj("Levels", comps=[fill()], children=btns),
        button("ContinueButton", at(0.5, 0, 0, 45, 320, 80), "CONTINUE", b("NextLevel"), color=GREEN, size=32),
        button("BackButton", at(0, 1, 30, -30, 150, 64), "BACK", b("LevelsBAckBtnFn"), color=GREY, size=26),
        button("RateButton", at(1, 1, -30, -30, 150, 64), "RATE", b("openGamePage"), color=BLUE, size=24),
        button("OtherGame", at(1, 0, -30, 45, 200, 56), "MORE GAMES", b("openOtherGame", 0), color=PURPLE, size=20),
    ]))
    return {"objects": objs}

STORY = ("The storm took the bridges in one night.\n\n"
         "Half the city is cut off, the hospital is on the far bank, and the ambulances are stuck in traffic.\n\n"
         "The rescue service has one answer left: cars that drive the streets and fly when the roads end.\n\n"
         "Pick yours. The clock is already running.")

def story():
    objs = P.backdrop([0, 30, -110], [0, 5, 40], with_bus=False)
    fade_clip = {"length": 1.5, "wrap": "Once",
                 "tracks": [{"path": "", "component": "Image", "field": "color.a", "curve": {"linear": [0, 0, 1.5, 1]}}],
                 "events": [{"time": 1.5, "method": "SwitchScene"}]}
    fade_in = {"length": 1.0, "wrap": "Once",
               "tracks": [{"path": "", "component": "Image", "field": "color.a", "curve": {"linear": [0, 1, 1, 0]}}]}
    clear = {"length": 0.1, "wrap": "Once",
             "tracks": [{"path": "", "component": "Image", "field": "color.a", "curve": {"linear": [0, 0, 0.1, 0]}}]}
    animator = {"type": "Animator", "controller": {
        "start": "FadeIn",
        "states": [{"name": "FadeIn", "clip": fade_in}, {"name": "Clear", "clip": clear}, {"name": "FadeOut", "clip": fade_clip}],
        "transitions": [{"from": "FadeIn", "to": "Clear", "exitTime": 1},
                        {"from": "*", "to": "FadeOut", "trigger": "fadeOut"}]}}
    objs.append(canvas([
        obj("Shade", comps=[fill(), image((0.02, 0.03, 0.08, 0.72))]),
        label("Title", at(0.5, 1, 0, -70, 900, 80), "THE NIGHT OF THE STORM", 48, YELLOW),
        obj("Story", comps=[at(0.5, 0.5, 0, -20, 900, 420), text(STORY, 30, WHITE, "UpperLeft", bold=False),
                            {"type": "AudioSource", "playOnAwake": False, "volume": 0.35},
                            {"type": "TextScript", "letterPause": 0.02, "sound": "type_click"}]),
        obj("Fade", comps=[fill(), image((0, 0, 0, 1)), animator, {"type": "SwitchWarScene", "animator": "Canvas/Fade"}]),
    ]))
    # raycastTarget off: the fade must not swallow taps while clear
    objs[-1]["children"][-1]["components"][1]["raycastTarget"] = False
    return {"objects": objs}

# ----------------------------------------------------------------------------- sounds

def sounds():
    rate = 22050
    s = []
    for i in range(int(rate * 0.03)):
        t = i / rate
        s.append(0.35 * (rng.uniform(-1, 1) * 0.5 + math.sin(2 * math.pi * 2400 * t)) * math.exp(-t * 160))
    P.write_wav("type_click", s, rate)

# ----------------------------------------------------------------------------- main

def main():
    for k, c in enumerate(CARS):
        P.dump("resources/RescueCar%d.json" % (k + 1), car_prefab("RescueCar%d" % (k + 1), c))
    P.dump("scenes/alternate/loading.json", loading())
    P.dump("scenes/alternate/mainmenu.json", mainmenu())
    P.dump("scenes/alternate/garage.json", garage())
    P.dump("scenes/alternate/level_selection.json", level_selection())
    P.dump("scenes/alternate/scene1.json", gameplay())
    P.dump("scenes/alternate/story.json", story())
    P.dump("alternate.build.json", {"scenes": [
        {"name": "Loading", "file": "scenes/alternate/loading.json"},
        {"name": "Mainmenu", "file": "scenes/alternate/mainmenu.json"},
        {"name": "Garage", "file": "scenes/alternate/garage.json"},
        {"name": "LevelSelection", "file": "scenes/alternate/level_selection.json"},
        {"name": "scene1", "file": "scenes/alternate/scene1.json"},
        # the story's target (build index 5): the garage again, so a player who came in through
        # the story picks a car before the level selection
        {"name": "StoryGarage", "file": "scenes/alternate/garage.json"},
        {"name": "Story", "file": "scenes/alternate/story.json"}]})
    sounds()

if __name__ == "__main__":
    main()
