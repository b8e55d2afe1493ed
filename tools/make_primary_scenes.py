#!/usr/bin/env python3
"""Writes the primary flow's scenes, prefabs and sounds from primitives.

    python3 tools/make_primary_scenes.py

Output (committed; the game never runs this): assets/primary.build.json,
assets/scenes/primary/*.json, assets/resources/{Person,Coin}.json and
assets/resources/audio/*.wav. docs/content.md describes the layout.
"""
import json
import math
import os
import random
import struct
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
rng = random.Random(1307)

# ----------------------------------------------------------------------------- helpers

def obj(name, pos=None, euler=None, scale=None, comps=None, children=None, tag=None, active=None, layer=None):
    o = {"name": name}
    if tag: o["tag"] = tag
    if layer is not None: o["layer"] = layer
    if active is not None: o["active"] = active
    if pos is not None: o["position"] = [round(v, 3) for v in pos]
    if euler is not None: o["euler"] = [round(v, 3) for v in euler]
    if scale is not None: o["scale"] = [round(v, 3) for v in scale]
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o

def mat(color=None, base=None, **kw):
    m = {}
    if base: m["base"] = base
    if color: m["color"] = list(color)
    m.update(kw)
    return m

def mr(mesh, material):
    return {"type": "MeshRenderer", "mesh": mesh, "material": material}

def cube(name, pos, size, material, collider=False, tag=None, euler=None, trigger=False):
    comps = [mr("Cube", material)]
    o = obj(name, pos, euler, size, comps, tag=tag)
    if collider:
        comps.append({"type": "BoxCollider", "isTrigger": trigger} if trigger else {"type": "BoxCollider"})
    return o

def trigger(name, pos, size, comps=None, tag=None, visible=None, active=None):
    """A trigger box; the collider carries the size so the transform stays unscaled."""
    c = [{"type": "BoxCollider", "isTrigger": True, "size": list(size)}] + (comps or [])
    ch = []
    if visible:
        ch.append(obj("Marker", [0, -size[1] / 2 + 0.06, 0], scale=[size[0], 0.05, size[2]],
                      comps=[mr("Cube", mat(visible, unlit=True))]))
    return obj(name, pos, comps=c, children=ch or None, tag=tag, active=active)

def particles(name, pos, color, rate=20, speed=2, size=0.6, life=1.5, radius=1.0, angle=25, euler=(-90, 0, 0), active=None):
    return obj(name, pos, euler, comps=[{"type": "ParticleSystem", "startSpeed": speed, "startSize": size,
                                         "startLifetime": life, "rateOverTime": rate,
                                         "startColor": list(color), "angle": angle, "radius": radius}], active=active)

# --- UI

def rect(amin, amax, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {"type": "UIRect", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}

def at(ax, ay, x, y, w, h):
    """A rectangle of w x h anchored at (ax, ay) of its parent, offset by (x, y)."""
    return rect((ax, ay), (ax, ay), (ax, ay), (x, y), (w, h))

def fill():
    return rect((0, 0), (1, 1))

def image(color, sprite=None):
    c = {"type": "Image", "color": list(color)}
    if sprite: c["sprite"] = sprite
    return c

def text(s, size=28, color=(1, 1, 1, 1), align="MiddleCenter", bold=True):
    return {"type": "Text", "text": s, "fontSize": size, "color": list(color), "alignment": align,
            "font": "Bold" if bold else "Regular"}

def label(name, r, s, size=28, color=(1, 1, 1, 1), align="MiddleCenter", bold=True):
    return obj(name, comps=[r, text(s, size, color, align, bold)])

def bind(target, component, method, arg=None):
    b = {"target": target, "component": component, "method": method}
    if arg is not None: b["arg"] = arg
    return b

def button(name, r, caption, bindings, color=(0.15, 0.55, 0.95, 1), size=30, interactable=None,
           active=None, sprite="rounded", tcolor=(1, 1, 1, 1), children=None):
    comps = [r, image(color, sprite), {"type": "Button", "onClick": bindings}]
    if interactable is not None: comps[2]["interactable"] = interactable
    ch = [label("Label", fill(), caption, size, tcolor)] if caption else []
    return obj(name, comps=comps, children=ch + (children or []), active=active)

def panel(name, children, active=False, dim=(0, 0, 0, 0.6), card=(0.1, 0.16, 0.3, 0.96), w=640, h=400, title=None):
    ch = []
    if title: ch.append(label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -20), (0, 70)), title, 44))
    return obj(name, comps=[fill(), image(dim)], active=active,
               children=[obj("Card", comps=[at(0.5, 0.5, 0, 0, w, h), image(card, "rounded")],
                             children=ch + children)])

def canvas(children, name="Canvas", order=0):
    return obj(name, comps=[{"type": "Canvas", "sortOrder": order}], children=children)

def camera(name, pos, euler, fov=60, depth=0, tag=None, comps=None, active=None, clear=None):
    c = {"type": "Camera", "fieldOfView": fov, "depth": depth, "farClipPlane": 1500}
    if clear: c.update(clear)
    return obj(name, pos, euler, comps=[c] + (comps or []), tag=tag, active=active)

def look(sky=(0.33, 0.58, 0.92, 1), horizon=(0.78, 0.87, 0.96, 1), fog=True):
    return [obj("Look", comps=[{"type": "RenderSettings", "skyColor": list(sky), "horizonColor": list(horizon),
                                 "groundColor": [0.35, 0.4, 0.33, 1], "fog": fog, "fogStart": 220, "fogEnd": 900}]),
            obj("Sun", euler=[48, -35, 0], comps=[{"type": "Light", "lightType": "Directional",
                                                   "color": [1, 0.96, 0.88, 1], "intensity": 1.15, "shadows": True}])]

def look_at_euler(frm, to):
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return [pitch, yaw, 0]

WHITE = (1, 1, 1, 1)
YELLOW = (1, 0.82, 0.1, 1)
BLUE = (0.15, 0.55, 0.95, 1)
GREEN = (0.2, 0.75, 0.35, 1)
RED = (0.9, 0.25, 0.2, 1)
GREY = (0.45, 0.5, 0.58, 1)

# ----------------------------------------------------------------------------- models

def bus_model(body_col, stripe_col, wheel_radius, long=9.0, with_wheels=True):
    """Visual bus, origin on the ground centre. Returns children."""
    h0 = wheel_radius + 0.15
    ch = [
        cube("Body", [0, h0 + 1.3, 0], [2.6, 2.6, long], mat(body_col, smoothness=0.6)),
        cube("Roof", [0, h0 + 2.65, -0.3], [2.3, 0.15, long - 1.4], mat((0.95, 0.95, 0.95, 1))),
        cube("Stripe", [0, h0 + 0.45, 0], [2.64, 0.35, long - 0.2], mat(stripe_col)),
        cube("WindowsL", [-1.31, h0 + 1.75, -0.3], [0.04, 0.9, long - 2.2], mat(base="Glass")),
        cube("WindowsR", [1.31, h0 + 1.75, -0.3], [0.04, 0.9, long - 2.2], mat(base="Glass")),
        cube("Windscreen", [0, h0 + 1.6, long / 2 + 0.01], [2.3, 1.5, 0.04], mat(base="Glass")),
        cube("RedCross", [0, h0 + 2.76, 0.8], [1.6, 0.05, 0.45], mat((0.9, 0.1, 0.1, 1), unlit=True)),
        cube("RedCross2", [0, h0 + 2.76, 0.8], [0.45, 0.05, 1.6], mat((0.9, 0.1, 0.1, 1), unlit=True)),
        cube("HeadL", [-0.9, h0 + 0.5, long / 2 + 0.02], [0.45, 0.25, 0.04], mat(WHITE, emission=[0.9, 0.9, 0.7, 1])),
        cube("HeadR", [0.9, h0 + 0.5, long / 2 + 0.02], [0.45, 0.25, 0.04], mat(WHITE, emission=[0.9, 0.9, 0.7, 1])),
        cube("Door", [1.32, h0 + 1.1, long / 2 - 1.2], [0.03, 2.0, 1.1], mat((0.2, 0.2, 0.25, 1))),
        # The back is what the player looks at all game: window, lights, cross, bumper.
        cube("RearWindow", [0, h0 + 1.85, -long / 2 - 0.01], [2.1, 0.85, 0.04], mat(base="Glass")),
        cube("RearCross", [0, h0 + 0.95, -long / 2 - 0.02], [0.7, 0.2, 0.04], mat((0.9, 0.1, 0.1, 1), unlit=True)),
        cube("RearCross2", [0, h0 + 0.95, -long / 2 - 0.02], [0.2, 0.7, 0.04], mat((0.9, 0.1, 0.1, 1), unlit=True)),
        cube("TailL", [-1.05, h0 + 0.55, -long / 2 - 0.02], [0.35, 0.45, 0.04], mat((0.9, 0.05, 0.05, 1), emission=[0.8, 0.05, 0.05, 1])),
        cube("TailR", [1.05, h0 + 0.55, -long / 2 - 0.02], [0.35, 0.45, 0.04], mat((0.9, 0.05, 0.05, 1), emission=[0.8, 0.05, 0.05, 1])),
        cube("Bumper", [0, h0 + 0.05, -long / 2 - 0.1], [2.5, 0.3, 0.2], mat((0.2, 0.2, 0.22, 1))),
        cube("Beacon", [0, h0 + 2.8, long / 2 - 0.8], [1.2, 0.18, 0.3], mat((0.2, 0.4, 1, 1), emission=[0.2, 0.4, 1, 1])),
    ]
    if with_wheels:
        for n, x, z in (("FL", -1.15, long / 2 - 1.6), ("FR", 1.15, long / 2 - 1.6),
                        ("RL", -1.15, -long / 2 + 1.8), ("RR", 1.15, -long / 2 + 1.8)):
            ch.append(obj("Wheel" + n, [x, wheel_radius, z], scale=[wheel_radius * 2] * 3,
                          comps=[mr("FamilyCarTyre", mat((0.12, 0.12, 0.13, 1)))]))
    return ch

def player_bus(name, body_col, stripe_col, radius, mass, spring, grip, active=False):
    """The drivable, flyable bus: tag "Player", rigid body, wheels, both controllers, crash check."""
    long = 9.0
    wz = long / 2 - 1.6
    rz = -long / 2 + 1.8
    hub = radius + 0.05
    wheels = []
    meshes = []
    for n, x, z in (("FL", -1.15, wz), ("FR", 1.15, wz), ("RL", -1.15, rz), ("RR", 1.15, rz)):
        wheels.append(obj(n, [x, hub, z], comps=[{"type": "WheelCollider", "radius": radius, "suspensionDistance": 0.3,
                                                  "suspensionSpring": {"spring": spring, "damper": spring / 8, "targetPosition": 0.5},
                                                  "forwardFriction": {"stiffness": 1.2}, "sidewaysFriction": {"stiffness": grip},
                                                  "mass": 40}]))
        meshes.append(obj(n, [x, hub, z], children=[obj("Tyre", scale=[radius * 2] * 3,
                                                        comps=[mr("FamilyCarTyre", mat((0.12, 0.12, 0.13, 1)))])]))
    visual = [c for c in bus_model(body_col, stripe_col, radius, long, with_wheels=False)]
    def wing(side, tagname, anim):
        s = -1 if side == "L" else 1
        return obj(("LeftWing" if s < 0 else "RightWing"), [s * 1.3, radius + 2.0, 0.3], tag=tagname,
                   scale=[0.02, 1, 1],
                   comps=[{"type": "Animation", "playAutomatically": False,
                           "clips": [{"name": anim, "length": 0.6, "wrap": "Once",
                                      "tracks": [{"path": "", "scale": [[0, 0.02, 1, 1], [0.6, 1, 1, 1]]}]}]}],
                   children=[cube("Panel", [s * 2.4, 0, 0], [4.8, 0.12, 2.2], mat((0.92, 0.92, 0.95, 1), smoothness=0.7)),
                             cube("Tip", [s * 4.7, 0.25, -0.6], [0.15, 0.6, 1.0], mat(stripe_col))])
    comps = [
        {"type": "Rigidbody", "mass": mass, "drag": 0.05, "angularDrag": 0.5},
        {"type": "BoxCollider", "center": [0, radius + 1.45, 0], "size": [2.6, 2.5, long]},
        {"type": "NewCarController", "thisController": "buttons",
         "WheelFL": "Wheels/FL", "WheelFR": "Wheels/FR", "WheelRL": "Wheels/RL", "WheelRR": "Wheels/RR",
         "WheelFLtrans": "WheelMeshes/FL", "WheelFRtrans": "WheelMeshes/FR",
         "WheelRLtrans": "WheelMeshes/RL", "WheelRRtrans": "WheelMeshes/RR", "centreofmass": "CentreOfMass"},
        {"type": "FlightController", "enabled": False, "RotationSpeed": 35, "RotationSpeed1": 50,
         "throttle": "Canvas/Flight/Throttle"},
        {"type": "CompAndfail", "FireEffect": "Fire"},
    ]
    children = [obj("Visual", children=visual), obj("CentreOfMass", [0, 0.45, 0.2]),
                obj("Wheels", children=wheels), obj("WheelMeshes", children=meshes),
                wing("L", "LeftWings", "LeftWingAnim"), wing("R", "RightWings", "RightWingAnim"),
                particles("Fire", [0, radius + 2.8, 2.5], (1, 0.45, 0.1, 0.9), rate=60, speed=3, size=1.2, life=1.0, active=False)]
    return obj(name, [0, 0.4, 0], tag="Player", comps=comps, children=children, active=active)

SKIN = [(0.96, 0.8, 0.65, 1), (0.75, 0.55, 0.4, 1), (0.5, 0.35, 0.25, 1), (0.9, 0.7, 0.55, 1)]

def person(name, pos, coat, euler=None, tag=None, extra=None):
    """A standing figure, feet at the origin."""
    skin = rng.choice(SKIN)
    ch = [obj("Legs", [0, 0.45, 0], scale=[0.36, 0.45, 0.36], comps=[mr("Capsule", mat((0.2, 0.22, 0.3, 1)))]),
          obj("Torso", [0, 1.15, 0], scale=[0.5, 0.45, 0.5], comps=[mr("Capsule", mat(coat))]),
          obj("Head", [0, 1.68, 0], scale=[0.3, 0.3, 0.3], comps=[mr("Sphere", mat(skin))])]
    return obj(name, pos, euler, children=ch + (extra or []), tag=tag)

def walker(name, path, dur, coat_list, tag, count=2, active=False, loop=False, comps_extra=None, body_comps=None):
    """A walking group: an Animation moves the group along `path` (local points of the parent);
    its collider (tagged) rides along on a kinematic body."""
    keys = []
    total = 0
    seg = [math.dist(path[i], path[i + 1]) for i in range(len(path) - 1)]
    L = sum(seg) or 1
    t = 0
    keys.append([0] + list(path[0]))
    for i, s in enumerate(seg):
        t += dur * s / L
        keys.append([round(t, 3)] + list(path[i + 1]))
    yaw = look_at_euler(path[0], path[1])[1] if len(path) > 1 else 0
    figures = [person("P%d" % i, [(i - (count - 1) / 2) * 0.8, 0, -0.6 * (i % 2)], coat_list[i % len(coat_list)])
               for i in range(count)]
    comps = [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
             {"type": "Animation", "clip": "Walk",
              "clips": [{"name": "Walk", "length": round(t, 3), "wrap": "Loop" if loop else "Once",
                         "tracks": [{"path": "", "position": keys}]}]}] + (body_comps or [])
    col = obj("Collider", [0, 1, 0], tag=(None if tag == "Untagged" else tag), comps=[{"type": "BoxCollider", "size": [count * 0.8 + 0.4, 2, 1]}] + (comps_extra or []))
    return obj(name, path[0], [0, yaw, 0], comps=comps, children=figures + [col], active=active)

# ----------------------------------------------------------------------------- city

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
                bl.append(cube("Lawn", [0, 0.17, 0], [inner - 4, 0.04, inner - 4], mat(base="Grass", textureScale=[6, 6])))
                for k in range(9):
                    tx, tz = rng.uniform(-26, 26), rng.uniform(-26, 26)
                    s = rng.uniform(3, 5)
                    bl.append(obj("Tree%d" % k, [tx, 0, tz], children=[
                        obj("Trunk", [0, 1.2, 0], scale=[0.5, 1.2, 0.5], comps=[mr("Cylinder", mat((0.45, 0.3, 0.18, 1)))]),
                        obj("Crown", [0, 2.4 + s / 2, 0], scale=[s, s, s], comps=[mr("Sphere", mat((0.22, 0.55 + rng.uniform(-0.08, 0.08), 0.22, 1)))])]))
                bl.append(cube("Pond", [8, 0.2, -6], [14, 0.04, 10], mat(base="Water")))
            else:
                # 2x2 buildings per block
                for bx in (-15, 15):
                    for bz in (-15, 15):
                        h = rng.choice([12, 16, 20, 26, 34, 42])
                        w = rng.uniform(20, 26)
                        d = rng.uniform(20, 26)
                        col = rng.choice(BUILDING_COLS)
                        base = rng.choice(["Building", "Brick", "Building"])
                        bl.append(obj("Building%d%d" % (bx > 0, bz > 0), [bx, h / 2, bz], scale=[w, h, d],
                                      comps=[mr("Cube", mat(col, base=base, textureScale=[round(w / 6), round(h / 4)])),
                                             {"type": "BoxCollider"}]))
                        bl.append(cube("RoofTop%d%d" % (bx > 0, bz > 0), [bx, h + 0.6, bz], [w * 0.4, 1.2, d * 0.4], mat((0.5, 0.5, 0.52, 1))))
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
        cube("Main", [0, 12, 0], [60, 24, 24], mat((0.95, 0.96, 0.98, 1), base="Building", textureScale=[10, 6]), collider=True),
        cube("WingL", [-38, 8, 4], [18, 16, 18], mat((0.9, 0.93, 0.97, 1), base="Building", textureScale=[3, 4]), collider=True),
        cube("WingR", [38, 8, 4], [18, 16, 18], mat((0.9, 0.93, 0.97, 1), base="Building", textureScale=[3, 4]), collider=True),
        cube("Sign", [0, 20, -12.1], [24, 4, 0.2], mat((0.85, 0.1, 0.12, 1), emission=[0.4, 0.02, 0.02, 1])),
        cube("CrossV", [0, 28, -6], [2.5, 8, 0.6], mat((0.9, 0.1, 0.12, 1), emission=[0.5, 0.05, 0.05, 1])),
        cube("CrossH", [0, 28, -6], [8, 2.5, 0.6], mat((0.9, 0.1, 0.12, 1), emission=[0.5, 0.05, 0.05, 1])),
        cube("Helipad", [16, 24.1, 2], [14, 0.2, 14], mat((0.3, 0.32, 0.35, 1)), collider=True, tag="NotFail"),
        cube("HelipadH", [16, 24.25, 2], [1.2, 0.05, 7], mat(WHITE, unlit=True)),
        cube("HelipadH2", [13.5, 24.25, 2], [1.0, 0.05, 1.0], mat(WHITE, unlit=True)),
        cube("Forecourt", [0, 0.05, -22], [40, 0.1, 20], mat(base="Concrete", textureScale=[6, 3])),
        label_sign := cube("Canopy", [0, 4.5, -15], [16, 0.4, 6], mat((0.85, 0.1, 0.12, 1))),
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
        h = rng.choice([14, 22, 30])
        sky.append(cube("Tower%d" % k, [x, h / 2, 330 + rng.uniform(-10, 10)], [20, h, 20],
                        mat(rng.choice(BUILDING_COLS), base="Building", textureScale=[3, 5]), collider=True))
    ch.append(obj("NorthSkyline", children=sky))
    return obj("City", children=ch)

# ----------------------------------------------------------------------------- traffic

def loop_points(x0, z0, x1, z1, lane=3.0):
    """Clockwise loop around the rectangle (x0,z0)-(x1,z1), driving on the right-hand lane."""
    pts = []
    corners = [(x0, z0), (x0, z1), (x1, z1), (x1, z0)]  # north along x0, east along z1, south along x1, west along z0
    n = len(corners)
    for i in range(n):
        a, b = corners[i], corners[(i + 1) % n]
        dx, dz = b[0] - a[0], b[1] - a[1]
        L = math.hypot(dx, dz)
        ux, uz = dx / L, dz / L
        rx, rz = uz, -ux  # right-hand side
        steps = max(2, int(L / 20))
        for s in range(steps):
            t = s / steps
            if s == 0: t = 8 / L
            pts.append((a[0] + dx * t + rx * lane, a[1] + dz * t + rz * lane))
    return pts

def traffic():
    roads = []
    loops = [(-160, -160, 0, 0), (0, -160, 160, 0), (-160, 0, 0, 160), (0, 0, 160, 160), (-80, -80, 80, 80)]
    road_pts = []
    for r, (x0, z0, x1, z1) in enumerate(loops):
        pts = loop_points(x0, z0, x1, z1)
        road_pts.append(pts)
        roads.append(obj("Road%d" % (r + 1), comps=[{"type": "WayRoad", "ShowLines": True}],
                         children=[obj("P%d" % i, [p[0], 0.5, p[1]], tag="Way") for i, p in enumerate(pts)]))
    cars = []
    kinds = ["TrafficCar", "SportsCar", "Truck", "TrafficCar", "PoliceCar"]
    n = 0
    for r, pts in enumerate(road_pts):
        for k in range(5):
            idx = (k * len(pts)) // 5 + 1
            p, q = pts[idx % len(pts)], pts[(idx + 1) % len(pts)]
            yaw = math.degrees(math.atan2(q[0] - p[0], q[1] - p[1]))
            prefab = kinds[(k + r) % len(kinds)]
            over = {"Waypoints": "Traffic/Roads/Road%d" % (r + 1), "rayMod": "Yes", "currentWaypoint": (idx + 1) % len(pts),
                    "FindWaypoint": False}
            car = {"prefab": prefab, "name": "%s%d" % (prefab, n), "position": [round(p[0], 2), 0.6, round(p[1], 2)],
                   "euler": [0, round(yaw, 1), 0], "overrides": {".": {"ISMART": over}}}
            n += 1
            cars.append(car)
    # Getaway cars for the police to chase.
    for r in (0, 3):
        pts = road_pts[r]
        p, q = pts[3], pts[4]
        yaw = math.degrees(math.atan2(q[0] - p[0], q[1] - p[1]))
        cars.append({"prefab": "SportsCar", "name": "Getaway%d" % r, "tag": "Enemy",
                     "position": [round(p[0], 2), 0.6, round(p[1], 2)], "euler": [0, round(yaw, 1), 0],
                     "overrides": {".": {"ISMART": {"Waypoints": "Traffic/Roads/Road%d" % (r + 1), "rayMod": "Yes",
                                                     "currentWaypoint": 4, "maxSpeed": 18}}}})
    lights = []
    for (x, z) in [(0, 0), (-80, 0), (80, 0), (0, -80), (0, 80), (-80, -80), (80, 80)]:
        lights.append(traffic_light("Light_%d_%d" % (x, z), x, z))
    return obj("Traffic", children=[obj("Roads", children=roads), obj("Cars", children=cars),
                                    obj("TrafficLights", children=lights)])

def traffic_light(name, x, z):
    """One signal per approach; the red lamp carries a low bar across the incoming lane that the
    AI cars' rays see. The bar sits below the bus body, so the player's bus is not stopped."""
    heads = []
    for k, (dx, dz) in enumerate(((0, -1), (0, 1), (-1, 0), (1, 0))):
        hx, hz = -dx, -dz            # heading of cars on this approach
        rgx, rgz = hz, -hx           # their right-hand side
        sx, sz = x + dx * 7.5, z + dz * 7.5
        px, pz = sx + rgx * 6.8, sz + rgz * 6.8
        bx, bz = sx + rgx * 3.2, sz + rgz * 3.2
        bar = [5.6, 0.3, 0.12] if rgx else [0.12, 0.3, 5.6]
        def lamp(nm, y, col):
            return cube(nm, [px, y, pz], [0.34, 0.34, 0.34], mat(col, emission=list(col[:3]) + [1], unlit=True))
        red = obj("Red", children=[lamp("Lamp", 5.35, (1, 0.1, 0.08, 1)),
                                   obj("StopBar", [bx, 0.45, bz], tag="NotFail",
                                       comps=[{"type": "BoxCollider", "size": bar}])])
        yel = obj("Yellow", active=False, children=[lamp("Lamp", 4.9, (1, 0.75, 0.05, 1))])
        grn = obj("Green", active=False, children=[lamp("Lamp", 4.45, (0.1, 1, 0.3, 1))])
        pole = obj("Pole", [px, 0, pz], children=[
            obj("Post", [0, 2.2, 0], scale=[0.18, 2.2, 0.18], comps=[mr("Cylinder", mat((0.2, 0.2, 0.22, 1)))]),
            cube("Box", [0, 4.9, 0], [0.42, 1.45, 0.42], mat((0.1, 0.1, 0.1, 1)))])
        ns = k < 2
        hp = "Traffic/TrafficLights/%s/Head%d/" % (name, k)
        heads.append(obj("Head%d" % k, comps=[{"type": "TrafficLights", "Red": hp + "Red", "Yellow": hp + "Yellow", "Green": hp + "Green",
                                                "RedTime": 8 if ns else 11, "GreenTime": 9 if ns else 6, "DelayTime": 2}],
                         children=[pole, red, yel, grn]))
    return obj(name, children=heads)

def bus_prefab(name, body_col, stripe_col, radius, mass, spring, grip):
    b = player_bus(name, body_col, stripe_col, radius, mass, spring, grip, active=None)
    for c in b["components"]:
        if c["type"] == "FlightController": del c["throttle"]
    del b["position"]
    return b

# ----------------------------------------------------------------------------- levels

LANE = 3.0
# avenue x, start z, doctors z, patient z, hospital kind, rings, slow-motion zone
LEVELS = [
    dict(x=0, start=-185, doc=-120, pat=40, pad=False, rings=False, slow=False),
    dict(x=-80, start=-185, doc=-100, pat=60, pad=False, rings=False, slow=True),
    dict(x=80, start=-185, doc=-60, pat=100, pad=False, rings=True, slow=False),
    dict(x=-160, start=-185, doc=-40, pat=110, pad=True, rings=False, slow=False),
    dict(x=160, start=-185, doc=-100, pat=120, pad=True, rings=True, slow=True),
]
FOREcourt = (0, 12, 312)
HELIPAD = (16, 30, 334)

def coin(name, pos):
    return obj(name, pos, comps=[{"type": "SphereCollider", "isTrigger": True, "radius": 1.6},
                                 {"type": "coinScript", "coinSound": "CoinSound", "coinClick": "coin"}],
               children=[obj("Disc", [0, 0, 0], [90, 0, 0], [1.3, 0.12, 1.3],
                             comps=[mr("Cylinder", mat((1, 0.8, 0.1, 1), emission=[0.35, 0.25, 0, 1], smoothness=0.9))])])

def level(i, L):
    n = i + 1
    P = "Levels/Level%d/" % n
    x, lx = L["x"], L["x"] + LANE
    ch = []
    # --- doctors' stop
    dz = L["doc"]
    doc = []
    doc.append(trigger("Zone", [lx, 3, dz], [7, 6, 10], comps=[{"type": "PickUpDoctors", "doctors": P + "DoctorsStop/Doctors",
                       "particles": P + "DoctorsStop/Sparkle", "ownParticles": P + "DoctorsStop/Marker"}], visible=(0.2, 0.6, 1, 0.5)))
    doc.append(trigger("PlusVolume", [lx, 3, dz + 8], [7, 6, 4], comps=[{"type": "doctorTriggerPlus"}]))
    doc.append(particles("Marker", [lx, 0.2, dz], (0.3, 0.7, 1, 0.8), rate=30, speed=2.5, size=0.5, radius=3))
    doc.append(particles("Sparkle", [lx + 4, 0.5, dz + 8], (1, 1, 1, 0.9), rate=40, speed=3, size=0.35, radius=1, active=False))
    doc_end = [{"type": "DocOffScript", "doc1": P + "DoctorsStop/WaitingDoctor", "cam": "Cameras/BoardingCam",
                "player": "Vehicles/Bus0"}]
    if n == 1:
        # Level 1 keeps the scene's references; refresh them from the running level early (before
        # the boarding camera goes off at 0.05 s) so the chosen bus is the one released.
        doc_end.append({"type": "Animation", "clip": "Refresh",
                        "clips": [{"name": "Refresh", "length": 0.05, "wrap": "Once", "tracks": [],
                                   "events": [{"time": 0.015, "method": "findCam"}]}]})
    doc.append(trigger("DoorEnd", [lx + 5.6, 1, dz + 8], [1.2, 2, 3], comps=doc_end))
    doc.append(person("WaitingDoctor", [lx + 9, 0.16, dz + 6], (0.95, 0.95, 0.97, 1), [0, -90, 0], tag="doc"))
    doc.append(walker("Doctors", [[lx + 10, 0.16, dz + 8], [lx + 4.2, 0.16, dz + 8]], 3.5,
                      [(0.95, 0.95, 0.97, 1), (0.6, 0.85, 0.95, 1)], "doc2", count=2))
    ch.append(obj("DoctorsStop", children=doc))
    # --- patient stop
    pz = L["pat"]
    pat = []
    pat.append(trigger("Zone", [lx, 3, pz], [7, 6, 10], comps=[{"type": "PatientOnBusScript", "nurses1": P + "PatientStop/Nurses1",
                       "parkParticle": P + "PatientStop/Marker", "flyButton": "Canvas/Controls/FlyButton",
                       "hospialParticles": P + "HospitalStop/Marker"}], visible=(1, 0.4, 0.4, 0.5)))
    pat.append(trigger("PlusVolume", [lx, 3, pz + 8], [7, 6, 4], comps=[{"type": "playerTriggerScript"}]))
    pat.append(particles("Marker", [lx, 0.2, pz], (1, 0.35, 0.35, 0.8), rate=30, speed=2.5, size=0.5, radius=3))
    pat.append(trigger("CutToCam2", [lx + 8.2, 1, pz + 8], [1.2, 2, 3], comps=[{"type": "cam2OnScript", "cam2": P + "PatientStop/NurseCam",
                       "nurse1": P + "PatientStop/Nurses1", "nurse2": P + "PatientStop/Nurses2"}]))
    pat.append(trigger("DoorEnd", [lx + 5.6, 1, pz + 8], [1.2, 2, 3], comps=[{"type": "NursesOffScript", "nurse1": P + "PatientStop/Nurses1",
                       "nurse2": P + "PatientStop/Nurses2", "cam1": "Cameras/BoardingCam", "cam2": P + "PatientStop/NurseCam",
                       "flyButton": "Canvas/Controls/FlyButton", "player": "Vehicles/Bus0"}]))
    stretcher = [cube("Stretcher", [0, 0.9, 0.9], [0.7, 0.12, 2.0], mat(WHITE)),
                 person("Patient", [0, 0.95, 0.9], (0.55, 0.75, 0.95, 1), [-90, 0, 0])]
    g1 = walker("Nurses1", [[lx + 12, 0.16, pz + 8], [lx + 7.6, 0.16, pz + 8]], 3.0, [(0.4, 0.75, 0.7, 1)], "nurse1", count=2)
    g1["children"] += stretcher
    g2 = walker("Nurses2", [[lx + 7.4, 0.16, pz + 8], [lx + 4.2, 0.16, pz + 8]], 3.0, [(0.4, 0.75, 0.7, 1)], "nurse2", count=2)
    g2["children"] += stretcher
    if n == 1:
        g2["children"].append(obj("Hint", [1.2, 1, 0], tag="asdf", comps=[{"type": "BoxCollider", "isTrigger": True, "size": [0.4, 1, 0.4]}]))
    pat += [g1, g2]
    pat.append(camera("NurseCam", [lx + 10, 2.2, pz + 16], look_at_euler([lx + 10, 2.2, pz + 16], [lx + 5, 1, pz + 8]), fov=50, depth=2, active=False))
    pat.append(obj("Hospital bed sign", [lx + 9.5, 0, pz + 3], children=[
        obj("Post", [0, 1.3, 0], scale=[0.12, 1.3, 0.12], comps=[mr("Cylinder", mat(GREY))]),
        cube("Plate", [0, 2.8, 0], [1.4, 0.9, 0.08], mat((0.9, 0.15, 0.15, 1), emission=[0.3, 0.02, 0.02, 1]))]))
    ch.append(obj("PatientStop", children=pat))
    # --- hospital stop
    hp = HELIPAD if L["pad"] else FOREcourt
    hsize = [14, 14, 14] if L["pad"] else [18, 24, 14]
    hos = []
    hos.append(trigger("Zone", hp, hsize, comps=[{"type": "DropOnHospitalScript", "nurse": P + "HospitalStop/Nurses",
                       "flyButton": "Canvas/Controls/FlyButton", "particle": P + "HospitalStop/ZoneFx"}]))
    hos.append(trigger("PlusVolume", hp, hsize, comps=[{"type": "hospitalTriggerPlusScript"}]))
    ground = hp[1] - hsize[1] / 2
    hos.append(particles("ZoneFx", [hp[0], ground + 0.3, hp[2]], (0.3, 1, 0.4, 0.8), rate=40, speed=3, size=0.6, radius=5))
    hos.append(obj("Marker", [hp[0], ground, hp[2]], children=[
        cube("Ring", [0, 0.1, 0], [hsize[0], 0.1, hsize[2]], mat((0.3, 1, 0.4, 0.45), unlit=True)),
        particles("Beam", [0, 0.2, 0], (0.4, 1, 0.5, 0.7), rate=25, speed=8, size=1.0, life=2.5, radius=2, angle=5)]))
    hos.append(obj("Checkpoint", [hp[0], ground + 2, hp[2]], tag="checkpoint"))
    hos.append(walker("Nurses", [[hp[0] - 3, ground + 0.1, hp[2] - 3], [hp[0] - 3, ground + 0.1, hp[2] + 8]], 5,
                      [(0.4, 0.75, 0.7, 1)], "Untagged", count=3))
    ch.append(obj("HospitalStop", children=hos))
    # --- coins along the road, right lane
    coins = []
    zs = [L["start"] + 25 + k * ((pz - L["start"] - 30) / 11.0) for k in range(12)]
    for k, z in enumerate(zs):
        if abs(z - dz) < 12 or abs(z - pz) < 12: z += 14
        coins.append(coin("Coin%d" % k, [lx + (0.0 if k % 3 else -1.5), 1.3, round(z, 1)]))
    ch.append(obj("Coins", children=coins))
    # --- fail obstacles: road works on the opposite lane and at the avenue's end
    hz = []
    for k, z in enumerate((dz - 30, (dz + pz) / 2 + 10, pz - 25)):
        hz.append(obj("Roadworks%d" % k, [x - LANE, 0, z], comps=[{"type": "Rigidbody", "isKinematic": True},
                                                                 {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [4, 1.2, 1]},
                                                                 {"type": "failScript"}],
                      children=[cube("Bar", [0, 0.9, 0], [4, 0.35, 0.3], mat((1, 0.45, 0.05, 1), emission=[0.3, 0.1, 0, 1])),
                                cube("LegL", [-1.8, 0.45, 0], [0.2, 0.9, 0.5], mat(WHITE)),
                                cube("LegR", [1.8, 0.45, 0], [0.2, 0.9, 0.5], mat(WHITE)),
                                obj("Cone", [0, 0.4, -1.2], scale=[0.5, 0.4, 0.5], comps=[mr("Cylinder", mat((1, 0.4, 0, 1)))])]))
    # moving hazard: a runaway cart crossing the avenue between the stops
    cz = (dz + pz) / 2 - 15
    wp = [obj("A", [x - 12, 1, cz]), obj("B", [x + 12, 1, cz])]
    hz.append(obj("CartRoute", children=wp))
    hz.append(obj("RunawayCart", [x - 12, 1, cz], comps=[{"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 2]},
                                                         {"type": "WayPoints", "wayPoints": [P + "Hazards/CartRoute/A", P + "Hazards/CartRoute/B"],
                                                          "movingSpeed": 4 + i // 2}],
                  children=[cube("Crate", [0, 0, 0], [1.8, 1.4, 1.8], mat((0.6, 0.4, 0.2, 1), base="Brick")),
                            cube("Stripe", [0, 0.75, 0], [1.85, 0.2, 1.85], mat((1, 0.85, 0, 1), emission=[0.3, 0.25, 0, 1]))]))
    # walking nurses on a zebra crossing: running into them loses the level
    nz = (dz + pz) / 2 + 25
    zebra = [cube("Stripe%d" % k, [x - 5 + k * 1.4, 0.04, nz], [0.7, 0.02, 4], mat(WHITE, unlit=True)) for k in range(8)]
    hz.append(obj("Crossing", children=zebra))
    nurses = walker("CrossingNurses", [[x - 9, 0.05, nz], [x + 9, 0.05, nz], [x + 9, 0.05, nz + 0.01], [x - 9, 0.05, nz]], 14,
                    [(0.4, 0.75, 0.7, 1)], "Untagged", count=2, active=True, loop=True,
                    body_comps=[{"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 1.4], "center": [0, 1, 0]},
                                {"type": "DestroyNursesOnCollision"}])
    hz.append(nurses)
    ch.append(obj("Hazards", children=hz))
    # --- slow-motion zone
    if L["slow"]:
        sz = (dz + pz) / 2 + 45
        ch.append(trigger("SlowMotionZone", [lx, 4, sz], [8, 8, 16], comps=[{"type": "lowTimeScale", "mainCam": "Cameras/ChaseCam"}],
                          visible=(0.7, 0.4, 1, 0.35)))
    # --- rings
    if L["rings"]:
        rp = [lx, 16, 215]
        def ring(nm, pos, col, active=True):
            parts = []
            for k in range(12):
                a = k * math.pi / 6
                parts.append(cube("S%d" % k, [math.cos(a) * 7, math.sin(a) * 7, 0], [3.8, 0.8, 0.8],
                                  mat(col, emission=list(col[:3]) + [1]), euler=[0, 0, math.degrees(a) + 90]))
            return obj(nm, pos, children=parts, active=active)
        ch.append(ring("FirstRing", rp, (1, 0.75, 0.1, 1)))
        civ = []
        for k in range(6):
            civ.append(person("Civilian%d" % k, [lx - 8 + k * 3, 0.1, 196], rng.choice(BUILDING_COLS), [0, 180, 0]))
        ch.append(obj("Civilians", children=civ, active=True))
        for c in civ: c["active"] = False
        cp = [lx + 30, 12, 190]
        ch.append(camera("RingCam", cp, look_at_euler(cp, rp), fov=55, depth=3, active=False,
                         comps=[{"type": "Animation", "clip": "Shot",
                                 "clips": [{"name": "Shot", "length": 15, "wrap": "Once",
                                            "tracks": [{"path": "", "position": [[0] + cp, [15, lx - 25, 20, 195]]},
                                                       {"path": "", "rotation": [[0] + look_at_euler(cp, rp), [15] + look_at_euler([lx - 25, 20, 195], rp)]}]}]}]))
        ch.append(trigger("FirstRingGate", rp, [12, 12, 3], comps=[{"type": "FirstBusCollider",
                          "Civilion": [P + "Civilians/Civilian%d" % k for k in range(6)], "AnimCam": P + "RingCam",
                          "Mycam": "Cameras/ChaseCam", "FirstRing": P + "FirstRing", "SecondRing": P + "SecondRing"}]))
        ch.append(ring("SecondRing", [hp[0], hp[1], hp[2] - hsize[2] / 2], (0.2, 0.9, 1, 1), active=False))
        c2 = [hp[0] - 30, hp[1] + 10, hp[2] - 30]
        ch.append(camera("FinaleCam", c2, look_at_euler(c2, hp), fov=55, depth=3, active=False))
        ch.append(trigger("SecondRingGate", hp, hsize, comps=[{"type": "SecondBusCollider",
                          "Civilion": [P + "Civilians/Civilian%d" % k for k in range(6)], "AnimCam": P + "FinaleCam",
                          "Mycam": "Cameras/ChaseCam", "SecondRing": P + "SecondRing"}]))
    ch.append(route(L, lx, hp))
    return obj("Level%d" % n, active=False, children=ch)

def route(L, lx, hp):
    """Points the autoplay bot steers toward (docs/autoplay.md): Drive along the lane through both
    stops, then Flight: climb out along the avenue, over its end (and through the ring), and into
    the hospital zone from the south. No components: the game never reads them."""
    drive = [[lx, 0, L["doc"] + 8], [lx, 0, L["pat"] + 8]]
    fly = [[lx, 14, L["pat"] + 45], [lx, 18, 190]]
    if L["rings"]:
        fly.append([lx, 16, 215])
    if L["pad"]:
        fly += [[hp[0], hp[1] + 2, 300], list(hp)]
    else:
        fly += [[hp[0], hp[1], 285], list(hp)]
    return obj("Route", children=[
        obj("Drive", children=[obj("D%d" % k, p) for k, p in enumerate(drive)]),
        obj("Flight", children=[obj("F%d" % k, p) for k, p in enumerate(fly)])])

# ----------------------------------------------------------------------------- gameplay scene

def touch(name, r, control, caption, color=(1, 1, 1, 0.35), kind="Button", size=30):
    c = [r, image(color, "circle"), {"type": "TouchControl", "control": control, "kind": kind}]
    return obj(name, comps=c, children=[label("Label", fill(), caption, size)] if caption else None)

def drive_and_fly_buttons():
    """The touch controls of both flows: the driving buttons, and the flying stick (hidden)."""
    car = obj("CarButtons", comps=[fill()], children=[
        touch("Left", at(0, 0, 40, 40, 150, 150), "Left", "<", size=60),
        touch("Right", at(0, 0, 210, 40, 150, 150), "Right", ">", size=60),
        touch("Gas", at(1, 0, -40, 40, 150, 170), "Gas", "GAS", (0.2, 0.8, 0.3, 0.6)),
        touch("Brake", at(1, 0, -210, 40, 130, 130), "Brake", "BRAKE", (0.9, 0.25, 0.2, 0.6), size=24),
        touch("Reverse", at(1, 0, -360, 40, 110, 110), "Reverse", "R", (0.5, 0.5, 0.6, 0.6)),
    ])
    stick = obj("JoyStick", active=False, comps=[fill()], children=[
        touch("Stick", at(0, 0, 50, 40, 240, 240), "Roll", "", (1, 1, 1, 0.3), kind="Axis"),
        touch("Climb", at(1, 0, -40, 200, 130, 130), "Gas", "UP", (0.2, 0.8, 0.3, 0.6)),
        touch("Dive", at(1, 0, -40, 40, 130, 130), "Brake", "DOWN", (0.9, 0.25, 0.2, 0.6), size=24),
        touch("YawLeft", at(1, 0, -330, 40, 120, 120), "Left", "<", size=50),
        touch("YawRight", at(1, 0, -190, 40, 120, 120), "Right", ">", size=50),
    ])
    return car, stick

def hud():
    gm = "GameManager"
    def cc(arg): return [bind(gm, "GameManager", "clickCall", arg)]
    top = obj("TopBar", comps=[rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 76)), image((0.05, 0.1, 0.2, 0.65))], children=[
        label("TimeLabel", at(0.5, 0.5, -70, 0, 120, 60), "TIME", 24, (0.8, 0.9, 1, 1)),
        label("Timer", at(0.5, 0.5, 50, 0, 140, 60), "0:0", 40, YELLOW),
        obj("CoinIcon", comps=[at(0, 0.5, 40, 0, 44, 44), image(YELLOW, "circle")]),
        label("Coins", at(0, 0.5, 150, 0, 170, 60), "COINS +10", 26, WHITE, "MiddleLeft"),
        button("PauseButton", at(1, 0.5, -20, 0, 64, 56), "II", cc("pause"), color=(0.95, 0.6, 0.1, 1)),
    ])
    car, stick = drive_and_fly_buttons()
    controls = obj("Controls", comps=[fill()], children=[
        car, stick,
        button("FlyButton", at(1, 0.5, -40, 60, 150, 90), "FLY", [bind("PlayerController", "PlayerControls", "FlyButton")],
               color=(0.15, 0.55, 0.95, 1), active=False),
        button("CarButton", at(1, 0.5, -40, 60, 150, 90), "DRIVE", [bind("PlayerController", "PlayerControls", "CarCuttonFn")],
               color=(0.95, 0.6, 0.1, 1), active=False),
    ])
    flight = obj("Flight", comps=[fill()], children=[
        obj("Throttle", comps=[at(0.5, 0, 0, 30, 420, 36), {"type": "Slider", "minValue": 500, "maxValue": 1500, "value": 500,
                                                               "direction": "LeftToRight"}],
            children=[label("Label", at(0.5, 1, 0, 22, 300, 30), "THROTTLE", 22)]),
    ])
    def ins(name, msg, active=False):
        return obj(name, active=active, comps=[at(0.5, 1, 0, -130, 760, 80), image((0.05, 0.1, 0.2, 0.75), "rounded")],
                   children=[label("Text", fill(), msg, 28, WHITE)])
    instr = [ins("StartIns", "Follow the arrow: pick up the doctors at the blue stop"),
             ins("FlyIns", "Patient aboard! Tap FLY (F) and fly to the hospital"),
             ins("BusIns", "Tap DRIVE (C) to land and drive again")]
    def pbtn(name, caption, arg, x, col):
        return button(name, at(0.5, 0, x, 50, 170, 70), caption, cc(arg), color=col)
    paused = panel("PausePanel", [label("Sub", at(0.5, 0.5, 0, 40, 500, 60), "Take a breath.", 30, (0.8, 0.9, 1, 1), bold=False),
                                  pbtn("ResumeButton", "RESUME", "resume", -190, GREEN), pbtn("RestartButton", "RESTART", "restart", 0, BLUE),
                                  pbtn("HomeButton", "HOME", "home", 190, GREY)], title="PAUSED")
    done = panel("CompletePanel", [label("Sub", at(0.5, 0.5, 0, 40, 560, 60), "Patient delivered  +250 coins", 32, YELLOW),
                                   pbtn("NextButton", "NEXT", "next", 190, GREEN), pbtn("RestartButton", "REPLAY", "restart", 0, BLUE),
                                   pbtn("HomeButton", "HOME", "home", -190, GREY)], title="LEVEL COMPLETE", card=(0.08, 0.3, 0.16, 0.96))
    failed = panel("FailedPanel", [label("Sub", at(0.5, 0.5, 0, 40, 560, 60), "The patient needs you. Try again!", 30, WHITE, bold=False),
                                   pbtn("RestartButton", "RETRY", "restart", 100, BLUE), pbtn("HomeButton", "HOME", "home", -100, GREY)],
                   title="LEVEL FAILED", card=(0.35, 0.08, 0.08, 0.96))
    return canvas([top, controls, flight] + instr + [paused, done, failed])

def gameplay():
    objs = look()
    objs.append(obj("GameManager", comps=[{"type": "GameManager", "playerController": "PlayerController",
        "p_Paused": "Canvas/PausePanel", "p_Completed": "Canvas/CompletePanel", "p_Failed": "Canvas/FailedPanel",
        "vehicles": ["Vehicles/Bus0", "Vehicles/Bus1"], "timerText": "Canvas/TopBar/Timer",
        "busTransforms": ["StartPoints/Start%d" % (i + 1) for i in range(5)], "Levels": "Levels",
        "startIns": "Canvas/StartIns", "flyIns": "Canvas/FlyIns", "busIns": "Canvas/BusIns"}]))
    objs.append(obj("CoinSound", comps=[{"type": "AudioSource", "volume": 0.8, "playOnAwake": False}]))
    objs.append(city())
    objs.append(obj("StartPoints", children=[obj("Start%d" % (i + 1), [L["x"] + LANE, 0.45, L["start"]], [0, 0, 0])
                                             for i, L in enumerate(LEVELS)]))
    objs.append({"prefab": "SkybusA", "name": "Bus0", "active": False, "position": [LANE, 0.45, -185],
                 "overrides": {".": {"FlightController": {"throttle": "Canvas/Flight/Throttle"}}}})
    objs[-1] = obj("Vehicles", children=[
        {"prefab": "SkybusA", "name": "Bus0", "active": False, "position": [LANE, 0.45, -185],
         "overrides": {".": {"FlightController": {"throttle": "Canvas/Flight/Throttle"}}}},
        {"prefab": "SkybusB", "name": "Bus1", "active": False, "position": [LANE + 8, 0.45, -185],
         "overrides": {".": {"FlightController": {"throttle": "Canvas/Flight/Throttle"}}}}])
    objs.append(obj("Levels", children=[level(i, L) for i, L in enumerate(LEVELS)]))
    objs.append(traffic())
    objs.append(obj("Cameras", children=[
        camera("ChaseCam", [LANE, 5, -195], [12, 0, 0], fov=62, depth=0, tag="MainCamera",
               comps=[{"type": "RCCCarCamera1", "distance": 15, "height": 6.5, "heightOffset": 2.4},
                      {"type": "AudioListener"}],
               ),
        camera("BoardingCam", [LANE + 12, 9, -200], [20, -30, 0], fov=55, depth=1, tag="cam1",
               comps=[{"type": "RCCCarCamera1", "distance": 16, "height": 8, "heightOffset": 1.0, "useSmoothRotation": False,
                       "rotationDamping": 0.5}]),
        camera("SlowMotionCam", [LANE + 14, 6, -150], [10, -20, 0], fov=50, depth=-1, tag="cam",
               comps=[{"type": "staticCamera", "player": "Vehicles/Bus0"}]),
    ]))
    # the guide arrow rides in front of the chase camera (after GameManager in start order)
    objs[-1]["children"][0]["children"] = [obj("Arrow", [0, -1.7, 6], comps=[{"type": "ArrowDirection"}], children=[
        cube("Shaft", [0, 0, -0.15], [0.18, 0.08, 0.9], mat((0.2, 1, 0.3, 1), emission=[0.1, 0.6, 0.15, 1])),
        cube("Tip", [0, 0, 0.35], [0.5, 0.08, 0.3], mat((0.2, 1, 0.3, 1), emission=[0.1, 0.6, 0.15, 1]))])]
    objs.append(obj("PlayerController", active=False, comps=[{"type": "PlayerControls", "flightThrottle": "Canvas/Flight/Throttle",
        "flyButton": "Canvas/Controls/FlyButton", "CarButton": "Canvas/Controls/CarButton",
        "CarPanelButtons": "Canvas/Controls/CarButtons", "JoyStick": "Canvas/Controls/JoyStick"}]))
    objs.append(hud())
    return {"objects": objs}

# ----------------------------------------------------------------------------- menus

def backdrop(cam_pos, target, with_bus=True):
    objs = look()
    objs.append(camera("Main Camera", cam_pos, look_at_euler(cam_pos, target), fov=55, tag="MainCamera",
                       comps=[{"type": "AudioListener"}]))
    objs.append(obj("Ground", scale=[30, 1, 30], comps=[mr("Plane", mat(base="Grass", textureScale=[15, 15]))]))
    objs.append(road_segment("Road", 0, -150, 0, 150))
    for k in range(10):
        z = -60 + k * 24
        for side in (-1, 1):
            h = rng.choice([14, 20, 28, 36])
            objs.append(cube("B%d%d" % (k, side > 0), [side * 22, h / 2, z], [18, h, 18],
                             mat(rng.choice(BUILDING_COLS), base="Building", textureScale=[3, 5])))
    if with_bus:
        objs.append(obj("Bus", [2.5, 0, 8], [0, -25, 0], children=bus_model((0.98, 0.98, 1, 1), (0.9, 0.12, 0.12, 1), 0.6)))
    return objs

def loading():
    objs = backdrop([8, 5, -6], [0, 3, 20])
    objs.append(obj("Loader", comps=[{"type": "LoadingScript"}]))
    objs.append(obj("GameServices", comps=[{"type": "AutoLoad"},
        {"type": "AdsIntegration", "Admob_App_Id": "test-app", "Admob_Banner_Id": "test-banner",
         "Admob_Interstitial_Id": "test-interstitial", "Admob_Rewarded_Id": "test-rewarded", "Admob_Native_Id": "test-native",
         "Facebook_Banner_Id": "test-fb-banner", "Facebook_Interstitial_Id": "test-fb-interstitial", "Vanta_Ads_Id": "test-vanta"},
        {"type": "LeaderboardManager"}]))
    objs.append(canvas([
        obj("Background", comps=[fill(), image((0.04, 0.08, 0.18, 0.55))]),
        label("Title", at(0.5, 0.5, 0, 170, 1000, 110), "SKYBUS RESCUE", 84, YELLOW),
        label("Tagline", at(0.5, 0.5, 0, 95, 900, 50), "Drive. Fly. Deliver.", 32, WHITE, bold=False),
        obj("Spinner", comps=[at(0.5, 0.5, 0, -40, 110, 110), image((1, 1, 1, 0.9), "circle"), {"type": "loadingRotator"}],
            children=[obj("Notch", comps=[at(0.5, 1, 0, -14, 28, 28), image((0.15, 0.55, 0.95, 1), "circle")])]),
        label("Loading", at(0.5, 0.5, 0, -140, 600, 50), "LOADING...", 34, WHITE),
        obj("NativeAdArea", comps=[at(0.5, 0, 0, 30, 640, 120), image((1, 1, 1, 0.08), "rounded")],
            children=[label("Label", fill(), "", 20)]),
    ]))
    return {"objects": objs}

def mainmenu():
    objs = backdrop([-9, 4, -8], [2, 3, 18])
    objs.append(obj("Music", tag="music", comps=[{"type": "AudioSource", "clip": "music_loop", "loop": True, "playOnAwake": True,
                                                  "volume": 0.55}, {"type": "musicDonotDestroy", "music": "Music"}]))
    M = "MenuManager"
    def b(method): return [bind(M, "MainMenu", method)]
    objs.append(obj(M, comps=[{"type": "MainMenu", "p_PrivacyPolicy": "Canvas/PrivacyPanel", "p_Exit": "Canvas/ExitPanel",
                               "b_Mute": "Canvas/MuteButton", "b_Unmute": "Canvas/UnmuteButton",
                               "privacyPolicyUrl": "https://example.com/skybus/privacy",
                               "rateUsUrl": "market://details?id=com.example.skybus",
                               "moreGamesUrl": "market://search?q=pub:Example"}]))
    objs.append(canvas([
        label("Title", at(0.5, 1, 0, -110, 1000, 120), "SKYBUS RESCUE", 92, YELLOW),
        label("Tagline", at(0.5, 1, 0, -185, 900, 50), "The city's flying ambulance", 30, WHITE, bold=False),
        button("PlayButton", at(0.5, 0.5, 0, -20, 320, 110), "PLAY", b("Play"), color=GREEN, size=52),
        button("RateButton", at(0.5, 0, -330, 50, 200, 70), "RATE US", b("rateUs"), color=BLUE, size=26),
        button("MoreButton", at(0.5, 0, -110, 50, 200, 70), "MORE GAMES", b("moreGames"), color=BLUE, size=24),
        button("PrivacyButton", at(0.5, 0, 110, 50, 200, 70), "PRIVACY", b("p_privacy"), color=BLUE, size=26),
        button("ExitButton", at(0.5, 0, 330, 50, 200, 70), "EXIT", b("Exit"), color=RED, size=26),
        button("MuteButton", at(1, 1, -30, -30, 110, 70), "SOUND OFF", b("Unmute"), color=GREY, size=18),
        button("UnmuteButton", at(1, 1, -30, -30, 110, 70), "SOUND ON", b("Mute"), color=GREEN, size=18),
        panel("PrivacyPanel", [label("Body", at(0.5, 0.5, 0, 30, 560, 180),
                                     "We store your progress on this device only. Ads may use an advertising id.", 26, WHITE, bold=False),
                               button("ReadButton", at(0.5, 0, -130, 40, 220, 70), "READ POLICY", b("privacyLink"), color=BLUE, size=24),
                               button("OkButton", at(0.5, 0, 130, 40, 220, 70), "OK", b("ok"), color=GREEN)], title="PRIVACY"),
        panel("ExitPanel", [label("Body", at(0.5, 0.5, 0, 30, 560, 100), "Leave Skybus Rescue?", 32, WHITE),
                            button("YesButton", at(0.5, 0, -130, 40, 220, 70), "YES", b("yesExit"), color=RED),
                            button("NoButton", at(0.5, 0, 130, 40, 220, 70), "NO", b("noExit"), color=GREEN)], title="EXIT", h=320),
    ]))
    return {"objects": objs}

def vehicle_selection():
    objs = look()
    objs.append(camera("Main Camera", [0, 4.5, -15], look_at_euler([0, 4.5, -15], [0, 1.8, 0]), fov=50, tag="MainCamera"))
    objs.append(obj("Floor", scale=[6, 1, 6], comps=[mr("Plane", mat(base="Concrete", textureScale=[8, 8]))]))
    objs.append(obj("Turntable", [0, 0.05, 0], scale=[14, 0.1, 14], comps=[mr("Cylinder", mat((0.2, 0.25, 0.35, 1), smoothness=0.8))]))
    objs.append(cube("Backwall", [0, 8, 18], [60, 16, 1], mat((0.1, 0.16, 0.3, 1), base="Building", textureScale=[10, 3])))
    spin = {"type": "Animation", "clip": "Spin", "clips": [{"name": "Spin", "length": 20, "wrap": "Loop",
            "tracks": [{"path": "", "rotation": [[0, 0, 150, 0], [10, 0, 330, 0], [20, 0, 510, 0]]}]}]}
    objs.append(obj("Showroom", [0, 0.1, 0], children=[
        obj("Bus0", [0, 0, 0], [0, 150, 0], comps=[spin], children=bus_model((0.98, 0.98, 1, 1), (0.9, 0.12, 0.12, 1), 0.6)),
        obj("Bus1", [0, 0, 0], [0, 150, 0], comps=[spin], children=bus_model((0.95, 0.75, 0.1, 1), (0.1, 0.3, 0.8, 1), 0.5, long=8.0)),
    ]))
    B = "SelectionManager"
    def b(m): return [bind(B, "BikeSelection", m)]
    objs.append(obj(B, comps=[{"type": "BikeSelection", "vehicles": ["Showroom/Bus0", "Showroom/Bus1"],
                               "coinText": "Canvas/CoinBar/Coins", "selection": "Canvas/SelectButton", "buy1": "Canvas/BuyButton",
                               "rewardedVideoPanel": "Canvas/RewardedVideoPanel", "noVideoPanel": "Canvas/NoVideoPanel"}]))
    objs.append(canvas([
        label("Title", at(0.5, 1, 0, -60, 900, 80), "CHOOSE YOUR SKYBUS", 56, YELLOW),
        obj("CoinBar", comps=[at(1, 1, -30, -30, 260, 64), image((0.05, 0.1, 0.2, 0.8), "rounded")], children=[
            obj("Icon", comps=[at(0, 0.5, 36, 0, 40, 40), image(YELLOW, "circle")]),
            label("Coins", at(0, 0.5, 150, 0, 160, 60), "0", 34, WHITE, "MiddleLeft")]),
        button("FreeCoins", at(1, 1, -30, -110, 260, 60), "+ FREE COINS", b("showRewardedVideoPanel"), color=(0.6, 0.3, 0.9, 1), size=24),
        button("PrevButton", at(0, 0.5, 40, 0, 110, 110), "<", b("Prev"), color=BLUE, size=60),
        button("NextButton", at(1, 0.5, -40, 0, 110, 110), ">", b("Next"), color=BLUE, size=60),
        button("BackButton", at(0, 1, 30, -30, 150, 64), "BACK", b("Back"), color=GREY, size=26),
        button("SelectButton", at(0.5, 0, 0, 50, 300, 90), "SELECT", b("Select"), color=GREEN, size=40),
        button("BuyButton", at(0.5, 0, 0, 50, 300, 90), "BUY  500", b("Buy1"), color=(0.95, 0.6, 0.1, 1), size=38, active=False),
        panel("RewardedVideoPanel", [label("Body", at(0.5, 0.5, 0, 30, 560, 120), "Watch a short video for free coins?", 30, WHITE),
                                     button("WatchButton", at(0.5, 0, -130, 40, 220, 70), "WATCH", b("showRewardedVideo"), color=GREEN),
                                     button("CloseButton", at(0.5, 0, 130, 40, 220, 70), "NO THANKS", b("removeVideoPanel"), color=GREY, size=24)],
              title="FREE COINS", h=340),
        panel("NoVideoPanel", [label("Body", at(0.5, 0.5, 0, 30, 560, 120), "No video right now. Try again later.", 30, WHITE),
                               button("OkButton", at(0.5, 0, 0, 40, 220, 70), "OK", b("noVideo"), color=BLUE)], title="SORRY", h=320),
    ]))
    return {"objects": objs}

def level_selection():
    objs = backdrop([0, 60, -120], [0, 0, 20], with_bus=False)
    L = "LevelManager"
    btns = []
    for k in range(5):
        x = -360 + k * 180
        btns.append(button("Level%d" % (k + 1), at(0.5, 0.5, x, -10, 150, 150), str(k + 1),
                           [bind(L, "LevelSelection", "OnLevelClicked", k + 1)], color=(0.15, 0.55, 0.95, 1), size=64,
                           interactable=(k == 0),
                           children=[label("Cap", at(0.5, 0, 0, 18, 140, 30), ["Downtown", "West Side", "East Side", "Far West", "Far East"][k], 18)]))
    objs.append(obj(L, comps=[{"type": "LevelSelection", "LevelsToUnlock": ["Canvas/Levels/Level%d" % (k + 1) for k in range(5)]},
                              {"type": "ModeSelection"}]))
    objs.append(canvas([
        obj("Shade", comps=[fill(), image((0.03, 0.06, 0.14, 0.55))]),
        label("Title", at(0.5, 1, 0, -60, 900, 80), "SELECT MISSION", 56, YELLOW),
        obj("Levels", comps=[fill()], children=btns),
        label("ModeTitle", at(0.5, 0, 0, 190, 600, 40), "QUICK PLAY", 26, (0.8, 0.9, 1, 1)),
        button("BoxModeButton", at(0.5, 0, -150, 100, 260, 80), "RESCUE RUN", [bind(L, "ModeSelection", "BoxSelection")], color=GREEN, size=28),
        button("CheckModeButton", at(0.5, 0, 150, 100, 260, 80), "CHECKPOINTS", [bind(L, "ModeSelection", "CheckSelection")], color=(0.95, 0.6, 0.1, 1), size=28),
        button("BackButton", at(0, 1, 30, -30, 150, 64), "BACK", [bind(L, "LevelSelection", "Back")], color=GREY, size=26),
    ]))
    return {"objects": objs}

# ----------------------------------------------------------------------------- sounds

def write_wav(name, samples, rate=22050):
    path = os.path.join(ASSETS, "resources", "audio", name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 30000)) for s in samples))

def sounds():
    rate = 22050
    # coin: two quick bell notes
    s = []
    for f, d in ((1318.5, 0.07), (1975.5, 0.22)):
        n = int(rate * d)
        for i in range(n):
            t = i / rate
            s.append(0.5 * math.sin(2 * math.pi * f * t) * math.exp(-t * 14))
    write_wav("coin", s, rate)
    # music loop: 8 bars of a bright I-V-vi-IV progression, 120 bpm, plucked arpeggios + bass
    prog = [(60, 64, 67), (67, 71, 74), (69, 72, 76), (65, 69, 72)] * 2
    beat = 0.5
    m = [0.0] * int(rate * beat * 4 * len(prog))
    def midi(n): return 440 * 2 ** ((n - 69) / 12)
    for bar, chord in enumerate(prog):
        for step in range(8):
            n = chord[step % 3] + (12 if step in (3, 7) else 0)
            start = int(rate * (bar * 4 * beat + step * beat / 2))
            for i in range(int(rate * 0.35)):
                t = i / rate
                v = 0.16 * math.sin(2 * math.pi * midi(n) * t) * math.exp(-t * 7)
                if start + i < len(m): m[start + i] += v
        bass = midi(chord[0] - 24)
        start = int(rate * bar * 4 * beat)
        for i in range(int(rate * beat * 4)):
            t = i / rate
            m[start + i] += 0.14 * math.sin(2 * math.pi * bass * t) * (0.6 + 0.4 * math.exp(-(t % beat) * 6))
    write_wav("music_loop", m, rate)
    # engine: a one-second seamless loop; whole numbers of cycles of every partial, so the seam
    # is inaudible. The AI cars' pitch follows their engine figure.
    e = []
    for i in range(rate):
        t = i / rate
        v = 0.0
        for k, a in ((1, 0.5), (2, 0.3), (3, 0.18), (5, 0.08)):
            v += a * math.sin(2 * math.pi * 48 * k * t + k)
        v *= 0.55 + 0.45 * math.sin(2 * math.pi * 12 * t) ** 2  # firing pulses
        e.append(0.45 * v)
    write_wav("engine_loop", e, rate)
    # siren: two tones, half a second each, a two-second loop
    sr = []
    for i in range(rate * 2):
        t = i / rate
        f = 760 if int(t * 2) % 2 == 0 else 990
        sr.append(0.35 * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(2 * math.pi * 2 * f * t)))
    write_wav("siren", sr, rate)

# ----------------------------------------------------------------------------- main

def dump(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")

def main():
    dump("resources/SkybusA.json", bus_prefab("SkybusA", (0.98, 0.98, 1, 1), (0.9, 0.12, 0.12, 1), 0.6, 1300, 60000, 1.3))
    dump("resources/SkybusB.json", bus_prefab("SkybusB", (0.95, 0.75, 0.1, 1), (0.1, 0.3, 0.8, 1), 0.5, 950, 45000, 1.6))
    dump("scenes/primary/loading.json", loading())
    dump("scenes/primary/mainmenu.json", mainmenu())
    dump("scenes/primary/vehicle_selection.json", vehicle_selection())
    dump("scenes/primary/level_selection.json", level_selection())
    dump("scenes/primary/scene1.json", gameplay())
    dump("primary.build.json", {"scenes": [
        {"name": "Loading", "file": "scenes/primary/loading.json"},
        {"name": "Mainmenu", "file": "scenes/primary/mainmenu.json"},
        {"name": "VehicleSelection", "file": "scenes/primary/vehicle_selection.json"},
        {"name": "LevelSelection", "file": "scenes/primary/level_selection.json"},
        {"name": "scene1", "file": "scenes/primary/scene1.json"}]})
    sounds()

if __name__ == "__main__":
    main()
