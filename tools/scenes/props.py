"""Ambient props of the primary city: things that move on their own and make the streets feel
lived in. None of them takes part in a mission; each is seen from the roads the levels use.

- the river's current (a scrolling water sheet over the river) and two boats on looped routes;
- a news helicopter circling the hospital, main rotor and tail rotor spinning;
- a tyre-shop sign with a turning tyre at the start of the avenues;
- a hot-air balloon drifting over the city into the clouds, where it is gone;
- the police marksman post by the start: bursts of fire at a stack of crates, which are knocked
  away, burn and disappear; a factory chimney that keeps smoking.
"""
import math

from .builders import (GREY, WHITE, cube, mat, mr, obj, particles, trigger, write_wav)
from .city import (RIVER)

WATER_Y = -2.6  # the river's surface (city.py)
CRATE_LAYER = 8  # the marksman's rounds hit only the crates


def current():
    """A thin sheet of water just above the river, its texture running downstream."""
    rz = (RIVER[0] + RIVER[1]) / 2
    return obj("RiverCurrent", [0, WATER_Y + 0.05, rz], scale=[52, 1, (RIVER[1] - RIVER[0]) / 10],
               comps=[mr("Plane", mat((0.75, 0.9, 1, 0.45), base="Water", textureScale=[26, 2], unlit=True)),
                      {"type": "Materialmove", "scrollSpeed": -0.04}])


def boat(name, colour, z, x0, x1):
    route = [obj("P0", [x0, WATER_Y + 0.4, z]), obj("P1", [x1, WATER_Y + 0.4, z + 3]),
             obj("P2", [x1, WATER_Y + 0.4, z + 8]), obj("P3", [x0, WATER_Y + 0.4, z + 5])]
    hull = [cube("Hull", [0, 0.3, 0], [2.4, 0.8, 6.5], mat(colour)),
            cube("Cabin", [0, 1.2, -0.8], [1.8, 1.0, 2.2], mat(WHITE)),
            cube("Stripe", [0, 0.55, 0], [2.45, 0.15, 6.55], mat((0.9, 0.15, 0.1, 1)))]
    return obj(
        name,
        children=[
            obj("Route", children=route),
            obj(
                "Boat",
                route[0]["position"],
                comps=[{"type": "WayPointss", "points": ["Props/%s/Route/P%d" % (name, k) for k in range(4)]}],
                children=hull,
            ),
        ],
    )


def helicopter():
    """Circles the hospital at 45 m on a loop of eight points."""
    c, r, y = (0, 300), 70, 45
    pts = [
        obj(
            "P%d" % k,
            [round(c[0] + r * math.cos(k * math.pi / 4), 2), y, round(c[1] + r * math.sin(k * math.pi / 4), 2)],
        )
        for k in range(8)
    ]
    body = [
        cube("Cabin", [0, 0, 0], [2.2, 2.0, 4.2], mat((0.15, 0.3, 0.75, 1))),
        cube("Tail", [0, 0.3, -4.2], [0.4, 0.4, 4.5], mat((0.15, 0.3, 0.75, 1))),
        cube("Skids", [0, -1.2, 0], [2.4, 0.12, 3.6], mat(GREY)),
        obj(
            "Rotor",
            [0, 1.25, 0],
            comps=[{"type": "RotateThis", "rotationSpeedX": 0, "rotationSpeedY": 900, "rotationSpeedZ": 0}],
            children=[
                cube("Blade", [0, 0, 0], [11, 0.06, 0.35], mat(GREY)),
                cube("Blade2", [0, 0, 0], [0.35, 0.06, 11], mat(GREY)),
            ],
        ),
        obj(
            "TailRotor",
            [0.3, 0.4, -6.3],
            comps=[{"type": "rotationScript"}],
            children=[cube("Blade", [0, 0, 0], [0.06, 2.2, 0.25], mat(GREY))],
        ),
    ]
    return obj(
        "Helicopter",
        children=[
            obj("Route", children=pts),
            obj(
                "Body",
                pts[0]["position"],
                comps=[{"type": "WayPointss", "points": ["Props/Helicopter/Route/P%d" % k for k in range(8)]}],
                children=body,
            ),
        ],
    )


def tyre_sign(name, pos):
    """A roadside tyre-shop sign: a post, a board facing the oncoming traffic and a tyre turning
    flat against the board's face. The tyre turns about its local x axis, its axle: turned a
    quarter about y, the axle points at the traffic and the tread rests on the board."""
    return obj(
        name,
        pos,
        children=[
            obj("Post", [0, 2, 0], scale=[0.15, 2, 0.15], comps=[mr("Cylinder", mat(GREY))]),
            cube("Board", [0, 4.4, 0], [3, 1.2, 0.1], mat((0.1, 0.1, 0.12, 1), emission=[0.05, 0.05, 0.05, 1])),
            obj(
                "Tyre",
                [0, 4.4, -0.4],
                [0, 90, 0],
                comps=[{"type": "tyreRotationScript"}],
                children=[
                    obj(
                        "Rubber",
                        [0, 0, 0],
                        [0, 0, 90],
                        [1.6, 0.35, 1.6],
                        comps=[mr("Cylinder", mat((0.08, 0.08, 0.08, 1)))],
                    ),
                    obj(
                        "Rim",
                        [0.05, 0, 0],
                        [0, 0, 90],
                        [0.9, 0.37, 0.9],
                        comps=[mr("Cylinder", mat((0.8, 0.8, 0.85, 1), smoothness=0.8))],
                    ),
                ],
            ),
        ],
    )


def balloon():
    """Drifts from the south-west across the city toward a bank of cloud, which swallows it."""
    start, goal = [-230, 70, -230], [200, 95, 420]
    return obj(
        "Balloon",
        children=[
            obj("Goal", goal),
            trigger(
                "Cloudbank", goal, [40, 30, 40], comps=[{"type": "Rigidbody", "isKinematic": True, "useGravity": False}]
            ),
            obj(
                "Envelope",
                start,
                comps=[
                    {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                    {"type": "Movetowards", "target": "Props/Balloon/Goal", "speed": 3},
                ],
                children=[
                    obj("Ball", [0, 6, 0], scale=[9, 11, 9], comps=[mr("Sphere", mat((0.95, 0.3, 0.2, 1)))]),
                    cube("Basket", [0, -1, 0], [1.8, 1.2, 1.8], mat((0.55, 0.35, 0.15, 1))),
                    obj("Hit", [0, 6, 0], tag="ColliderHit", comps=[{"type": "SphereCollider", "radius": 4}]),
                ],
            ),
        ],
    )


def marksman_post(pos):
    """A police post beside the start: every 3 s a burst from its gun (FireOn, then FireOff by an
    animation event) at a stack of crates 14 m off; a crate hit is knocked away, burns and goes."""
    x, y, z = pos
    muzzles = []
    for k in range(6):
        m = particles(
            "Muzzle%d" % k,
            [0.15 * (k % 3) - 0.15, 1.5 + 0.1 * (k // 3), 0.9],
            (1, 0.85, 0.4, 1),
            rate=30,
            speed=40,
            size=0.25,
            life=0.5,
            radius=0.05,
            angle=2,
            euler=(0, 0, 0),
        )
        m["components"][0].update({"rateOverTime": 30, "playOnAwake": False, "sendCollisionMessages": True,
                                   "collidesWith": 1 << CRATE_LAYER})
        if k == 0:
            m["components"].append(
                {
                    "type": "shootiing",
                    "fire_": "Props/MarksmanPost/CrateFire",
                    "au_": "Props/MarksmanPost/Gun",
                    "gun1": "crate_hit",
                }
            )
        muzzles.append(m)
    gun = obj("Gun", [0, 0, 0], comps=[
        {"type": "AudioSource", "volume": 0.5, "playOnAwake": False, "spatialBlend": 1},
        {"type": "fire", **{("dust%s" % (k or "")): "Props/MarksmanPost/Gun/Muzzle%d" % k for k in range(6)},
         "au": "Props/MarksmanPost/Gun", "gun": "gunshot"},
        {"type": "Animation", "clip": "Bursts",
         "clips": [{"name": "Bursts", "length": 3, "wrap": "Loop", "tracks": [],
                    "events": [{"time": 0.5, "method": "FireOn"}, {"time": 0.9, "method": "FireOff"}]}]}],
        children=muzzles + [cube("Barrel", [0, 1.5, 0.4], [0.2, 0.2, 1.0], mat(GREY))])
    crates = [obj("Crate%d" % k, [(k % 2) * 1.3 - 0.6, 0.6 + 1.2 * (k // 2), 14], tag="Box", layer=CRATE_LAYER,
                  comps=[{"type": "Rigidbody", "mass": 40}, {"type": "BoxCollider", "size": [1.1, 1.1, 1.1]},
                         mr("Cube", mat((0.6, 0.42, 0.2, 1), base="Brick"))]) for k in range(5)]
    return obj(
        "MarksmanPost",
        pos,
        children=[
            cube("Booth", [0, 1.2, -1.2], [2, 2.4, 1.6], mat((0.15, 0.2, 0.45, 1))),
            cube("Sign", [0, 2.7, -0.4], [1.8, 0.4, 0.05], mat(WHITE, emission=[0.3, 0.3, 0.3, 1])),
            particles(
                "CrateFire",
                [0, -50, 0],
                (1, 0.45, 0.1, 1),
                rate=40,
                speed=2,
                size=0.8,
                life=1,
                radius=0.5,
                active=False,
            ),
            gun,
        ]
        + crates,
    )


def chimney(pos):
    """A factory chimney whose smoke never stops (the effect is asked to play every frame)."""
    return obj("Chimney", pos, children=[
        obj("Stack", [0, 14, 0], scale=[2.2, 14, 2.2], comps=[mr("Cylinder", mat((0.55, 0.35, 0.3, 1), base="Brick"))]),
        particles("Smoke", [0, 28.5, 0], (0.55, 0.55, 0.58, 0.6), rate=12, speed=3, size=3, life=5, radius=1),
        obj("Keeper", comps=[{"type": "Enemyfire", "Dust": "Props/Chimney/Smoke"}])])


def props():
    return obj("Props", children=[
        current(),
        boat("BoatA", (0.95, 0.95, 0.9, 1), 208, -150, 150),
        boat("BoatB", (0.2, 0.45, 0.3, 1), 224, 120, -120),
        helicopter(),
        tyre_sign("TyreSign", [-9, 0, -176]),
        balloon(),
        marksman_post([12.5, 0, -200]),
        chimney([-120, 0, -230]),
    ])


def prop_sounds():
    """The marksman's shot and the crate being hit: short noise bursts with a fast decay."""
    import random
    gen = random.Random(77)
    rate = 22050
    for name, length, decay, tone in (("gunshot", 0.25, 28, 0.0), ("crate_hit", 0.2, 20, 180.0)):
        n = int(rate * length)
        s = [
            (gen.uniform(-1, 1) * 0.7 + 0.3 * math.sin(2 * math.pi * tone * i / rate))
            * math.exp(-decay * i / rate)
            * 0.8
            for i in range(n)
        ]
        write_wav(name, s, rate)
