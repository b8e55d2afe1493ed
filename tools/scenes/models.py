"""Vehicles and people built from primitives: the two skybuses of the primary flow (the
drivable prefab and the menu model), the walking groups and standing figures, and the
alternate flow's six rescue cars.
"""
import math

from .builders import (WHITE, cube, look_at_euler, mat, mr, obj, particles, stream)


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
        cube(
            "TailL",
            [-1.05, h0 + 0.55, -long / 2 - 0.02],
            [0.35, 0.45, 0.04],
            mat((0.9, 0.05, 0.05, 1), emission=[0.8, 0.05, 0.05, 1]),
        ),
        cube(
            "TailR",
            [1.05, h0 + 0.55, -long / 2 - 0.02],
            [0.35, 0.45, 0.04],
            mat((0.9, 0.05, 0.05, 1), emission=[0.8, 0.05, 0.05, 1]),
        ),
        cube("Bumper", [0, h0 + 0.05, -long / 2 - 0.1], [2.5, 0.3, 0.2], mat((0.2, 0.2, 0.22, 1))),
        cube(
            "Beacon", [0, h0 + 2.8, long / 2 - 0.8], [1.2, 0.18, 0.3], mat((0.2, 0.4, 1, 1), emission=[0.2, 0.4, 1, 1])
        ),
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
        wheels.append(
            obj(
                n,
                [x, hub, z],
                comps=[
                    {
                        "type": "WheelCollider",
                        "radius": radius,
                        "suspensionDistance": 0.3,
                        "suspensionSpring": {"spring": spring, "damper": spring / 8, "targetPosition": 0.5},
                        "forwardFriction": {"stiffness": 1.2},
                        "sidewaysFriction": {"stiffness": grip},
                        "mass": 40,
                    }
                ],
            )
        )
        meshes.append(obj(n, [x, hub, z], children=[obj("Tyre", scale=[radius * 2] * 3,
                                                        comps=[mr("FamilyCarTyre", mat((0.12, 0.12, 0.13, 1)))])]))
    visual = [c for c in bus_model(body_col, stripe_col, radius, long, with_wheels=False)]
    def wing(side, tagname, anim):
        s = -1 if side == "L" else 1
        return obj(
            ("LeftWing" if s < 0 else "RightWing"),
            [s * 1.3, radius + 2.0, 0.3],
            tag=tagname,
            scale=[0.02, 1, 1],
            comps=[
                {
                    "type": "Animation",
                    "playAutomatically": False,
                    "clips": [
                        {
                            "name": anim,
                            "length": 0.6,
                            "wrap": "Once",
                            "tracks": [{"path": "", "scale": [[0, 0.02, 1, 1], [0.6, 1, 1, 1]]}],
                        }
                    ],
                }
            ],
            children=[
                cube("Panel", [s * 2.4, 0, 0], [4.8, 0.12, 2.2], mat((0.92, 0.92, 0.95, 1), smoothness=0.7)),
                cube("Tip", [s * 4.7, 0.25, -0.6], [0.15, 0.6, 1.0], mat(stripe_col)),
            ],
        )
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
        {"type": "AudioSource", "clip": "engine_loop", "loop": True, "playOnAwake": True, "volume": 0.45},
        {"type": "PlayerSounds", "engineSound": ".", "crashClip": "crate_hit"},
    ]
    children = [
        obj("Visual", children=visual),
        obj("CentreOfMass", [0, 0.45, 0.2]),
        obj("Wheels", children=wheels),
        obj("WheelMeshes", children=meshes),
        wing("L", "LeftWings", "LeftWingAnim"),
        wing("R", "RightWings", "RightWingAnim"),
        particles(
            "Fire", [0, radius + 2.8, 2.5], (1, 0.45, 0.1, 0.9), rate=60, speed=3, size=1.2, life=1.0, active=False
        ),
    ]
    return obj(name, [0, 0.4, 0], tag="Player", comps=comps, children=children, active=active)

SKIN = [(0.96, 0.8, 0.65, 1), (0.75, 0.55, 0.4, 1), (0.5, 0.35, 0.25, 1), (0.9, 0.7, 0.55, 1)]


def person(name, pos, coat, euler=None, tag=None, extra=None):
    """A standing figure, feet at the origin."""
    skin = stream("skin", name, tuple(pos)).choice(SKIN)
    ch = [obj("Legs", [0, 0.45, 0], scale=[0.36, 0.45, 0.36], comps=[mr("Capsule", mat((0.2, 0.22, 0.3, 1)))]),
          obj("Torso", [0, 1.15, 0], scale=[0.5, 0.45, 0.5], comps=[mr("Capsule", mat(coat))]),
          obj("Head", [0, 1.68, 0], scale=[0.3, 0.3, 0.3], comps=[mr("Sphere", mat(skin))])]
    return obj(name, pos, euler, children=ch + (extra or []), tag=tag)


def walker(name, path, dur, coat_list, tag, count=2, active=False, loop=False, comps_extra=None, body_comps=None,
           solid=True, children_extra=None):
    """A walking group: an Animation moves the group along `path` (local points of the parent);
    its collider (tagged) rides along on a kinematic body."""
    keys = []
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
    box = {"type": "BoxCollider", "size": [count * 0.8 + 0.4, 2, 1]}
    if not solid: box["isTrigger"] = True
    col = obj("Collider", [0, 1, 0], tag=(None if tag == "Untagged" else tag), comps=[box] + (comps_extra or []))
    return obj(
        name, path[0], [0, yaw, 0], comps=comps, children=figures + [col] + (children_extra or []), active=active
    )


def bus_prefab(name, body_col, stripe_col, radius, mass, spring, grip):
    b = player_bus(name, body_col, stripe_col, radius, mass, spring, grip, active=None)
    for c in b["components"]:
        if c["type"] == "FlightController": del c["throttle"]
    del b["position"]
    return b



# ----------------------------------------------------------------------------- alternate flow

# name, body, accent, length, width, roof height, wheel radius, mass, spring, grip, price caption
CARS = [
    dict(
        name="Medic Hatch",
        good="Light and forgiving: an easy first car for every street",
        body=(0.96, 0.96, 0.98, 1),
        accent=(0.9, 0.12, 0.12, 1),
        long=4.2,
        wide=1.85,
        roof=1.45,
        r=0.36,
        mass=950,
        spring=32000,
        grip=1.6,
    ),
    dict(
        name="Fire Chief",
        good="Solid and heavy: keeps its line over bumps and kerbs",
        body=(0.85, 0.1, 0.08, 1),
        accent=(1, 0.85, 0.1, 1),
        long=4.6,
        wide=1.9,
        roof=1.55,
        r=0.38,
        mass=1100,
        spring=36000,
        grip=1.6,
    ),
    dict(
        name="Patrol Sedan",
        good="Balanced: holds the road through fast bends",
        body=(0.12, 0.2, 0.45, 1),
        accent=(0.95, 0.95, 0.98, 1),
        long=4.7,
        wide=1.9,
        roof=1.4,
        r=0.37,
        mass=1050,
        spring=34000,
        grip=1.7,
    ),
    dict(
        name="Rescue Ranger",
        good="Big wheels, high seat: rides rough ground and kerbs",
        body=(0.2, 0.55, 0.25, 1),
        accent=(1, 0.6, 0.1, 1),
        long=4.5,
        wide=2.0,
        roof=1.8,
        r=0.42,
        mass=1250,
        spring=40000,
        grip=1.7,
    ),
    dict(
        name="Sky Sprinter",
        good="The lightest: first away from every light",
        body=(1, 0.72, 0.05, 1),
        accent=(0.1, 0.1, 0.12, 1),
        long=4.4,
        wide=1.95,
        roof=1.2,
        r=0.36,
        mass=900,
        spring=30000,
        grip=1.8,
    ),
    dict(
        name="Night Hawk",
        good="Sticky tyres: the sharpest in tight city turns",
        body=(0.45, 0.15, 0.6, 1),
        accent=(0.2, 0.9, 1, 1),
        long=4.8,
        wide=2.0,
        roof=1.3,
        r=0.38,
        mass=1000,
        spring=33000,
        grip=1.8,
    ),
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
        cube(
            "Cabin", [0, base + body_h + cab_h / 2, -0.25], [W * 0.86, cab_h, L * 0.5], mat(c["body"], smoothness=0.7)
        ),
        cube(
            "Windscreen",
            [0, base + body_h + cab_h / 2, L * 0.25 - 0.24],
            [W * 0.8, cab_h * 0.8, 0.05],
            mat(base="Glass"),
        ),
        cube(
            "RearScreen",
            [0, base + body_h + cab_h / 2, -L * 0.25 - 0.26],
            [W * 0.8, cab_h * 0.75, 0.05],
            mat(base="Glass"),
        ),
        cube(
            "SideL",
            [-W * 0.43 - 0.01, base + body_h + cab_h / 2, -0.25],
            [0.04, cab_h * 0.7, L * 0.44],
            mat(base="Glass"),
        ),
        cube(
            "SideR",
            [W * 0.43 + 0.01, base + body_h + cab_h / 2, -0.25],
            [0.04, cab_h * 0.7, L * 0.44],
            mat(base="Glass"),
        ),
        cube("Stripe", [0, base + body_h * 0.55, 0], [W + 0.02, 0.14, L - 0.1], mat(c["accent"])),
        cube("Bonnet", [0, base + body_h + 0.01, L * 0.36], [W * 0.5, 0.03, L * 0.22], mat(c["accent"])),
        cube(
            "RoofBar",
            [0, base + body_h + cab_h + 0.08, -0.25],
            [W * 0.6, 0.14, 0.28],
            mat((0.2, 0.5, 1, 1), emission=[0.1, 0.3, 0.9, 1]),
        ),
        cube(
            "RoofBarR",
            [W * 0.17, base + body_h + cab_h + 0.09, -0.25],
            [W * 0.24, 0.13, 0.27],
            mat((1, 0.15, 0.1, 1), emission=[0.9, 0.1, 0.05, 1]),
        ),
        cube(
            "HeadL",
            [-W * 0.32, base + body_h * 0.6, L / 2 + 0.01],
            [0.38, 0.16, 0.04],
            mat(WHITE, emission=[0.9, 0.9, 0.75, 1]),
        ),
        cube(
            "HeadR",
            [W * 0.32, base + body_h * 0.6, L / 2 + 0.01],
            [0.38, 0.16, 0.04],
            mat(WHITE, emission=[0.9, 0.9, 0.75, 1]),
        ),
        cube(
            "TailL",
            [-W * 0.34, base + body_h * 0.6, -L / 2 - 0.01],
            [0.34, 0.14, 0.04],
            mat((0.9, 0.05, 0.05, 1), emission=[0.5, 0.02, 0.02, 1]),
        ),
        cube(
            "TailR",
            [W * 0.34, base + body_h * 0.6, -L / 2 - 0.01],
            [0.34, 0.14, 0.04],
            mat((0.9, 0.05, 0.05, 1), emission=[0.5, 0.02, 0.02, 1]),
        ),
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
        wheels.append(
            obj(
                n,
                [x, hub, z],
                comps=[
                    {
                        "type": "WheelCollider",
                        "radius": r,
                        "suspensionDistance": 0.25,
                        "suspensionSpring": {"spring": c["spring"], "damper": c["spring"] / 8, "targetPosition": 0.5},
                        "forwardFriction": {"stiffness": 1.2},
                        "sidewaysFriction": {"stiffness": c["grip"]},
                        "mass": 25,
                    }
                ],
            )
        )
        meshes.append(obj(n, [x, hub, z], children=[obj("Tyre", scale=[r * 2] * 3,
                                                        comps=[mr("FamilyCarTyre", mat((0.12, 0.12, 0.13, 1)))])]))
    W = c["wide"]
    def wing(s, tagname, anim):
        return obj(
            "LeftWing" if s < 0 else "RightWing",
            [s * W / 2, r + 0.7, -0.2],
            tag=tagname,
            scale=[0.02, 1, 1],
            comps=[
                {
                    "type": "Animation",
                    "playAutomatically": False,
                    "clips": [
                        {
                            "name": anim,
                            "length": 0.6,
                            "wrap": "Once",
                            "tracks": [{"path": "", "scale": [[0, 0.02, 1, 1], [0.6, 1, 1, 1]]}],
                        }
                    ],
                }
            ],
            children=[
                cube("Panel", [s * 1.6, 0, 0], [3.2, 0.08, 1.3], mat((0.92, 0.92, 0.95, 1), smoothness=0.7)),
                cube("Tip", [s * 3.15, 0.2, -0.4], [0.1, 0.45, 0.7], mat(c["accent"])),
            ],
        )
    body_bottom = r + 0.2
    body_top = c["roof"] + 0.05
    comps = [
        {"type": "Rigidbody", "mass": c["mass"], "drag": 0.05, "angularDrag": 0.6},
        {
            "type": "BoxCollider",
            "center": [0, (body_bottom + body_top) / 2, 0],
            "size": [W, body_top - body_bottom, c["long"]],
        },
        {
            "type": "NewCarController",
            "thisController": "buttons",
            "WheelFL": "Wheels/FL",
            "WheelFR": "Wheels/FR",
            "WheelRL": "Wheels/RL",
            "WheelRR": "Wheels/RR",
            "WheelFLtrans": "WheelMeshes/FL",
            "WheelFRtrans": "WheelMeshes/FR",
            "WheelRLtrans": "WheelMeshes/RL",
            "WheelRRtrans": "WheelMeshes/RR",
            "centreofmass": "CentreOfMass",
        },
        {"type": "FlightController", "enabled": False, "RotationSpeed": 40, "RotationSpeed1": 55},
        # the player hears their car: the engine with the speed (another voice in the air), a crash
        {"type": "AudioSource", "clip": "engine_loop", "loop": True, "playOnAwake": True, "volume": 0.4},
        {"type": "PlayerSounds", "engineSound": ".", "crashClip": "crate_hit"},
    ]
    children = [obj("Visual", children=car_model(c, with_wheels=False)), obj("CentreOfMass", [0, 0.3, 0.1]),
                obj("Wheels", children=wheels), obj("WheelMeshes", children=meshes),
                wing(-1, "LeftWings", "LeftWingAnim"), wing(1, "RightWings", "RightWingAnim")]
    o = obj(name, tag="Player", comps=comps, children=children)
    return o
