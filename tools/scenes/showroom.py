"""The selection screens' showroom: the closed room round the turntable with its orbiting camera
rig, and the vehicle cards (name, price, what the vehicle is good at, its figures).
"""
import math

from .builders import (WHITE, YELLOW, at, camera, canvas, cube, image, label, look_at_euler, mat, mr, obj)


def showroom(radius, height, wall, cam_pos, target, stripe=None):
    """A closed room round the turntable, so the orbiting showcase camera meets a wall or the floor
    in every direction at every screen shape, and the camera rig: `Showcase` at the turntable's
    centre with the CameraOrbit (edge pan and zoom off: taps near the screen's edges and a wheel
    must not carry the camera away from the vehicle) that ShowcaseTurn turns slowly, and the camera
    as its child looking at `target`. The walls cast no shadow over the floor."""
    objs = [
        obj(
            "Floor", scale=[radius / 4, 1, radius / 4], comps=[mr("Plane", mat(base="Concrete", textureScale=[10, 10]))]
        )
    ]
    for name, pos, size in (("Backwall", [0, height / 2, radius], [2 * radius + 2, height, 1]),
                            ("Frontwall", [0, height / 2, -radius], [2 * radius + 2, height, 1]),
                            ("Leftwall", [-radius, height / 2, 0], [1, height, 2 * radius + 2]),
                            ("Rightwall", [radius, height / 2, 0], [1, height, 2 * radius + 2])):
        w = cube(name, pos, size, wall)
        w["components"][0]["castShadows"] = False
        objs.append(w)
        if stripe:
            # a band along the wall's inner face
            inset = [c - 0.6 if c == radius else c + 0.6 if c == -radius else c for c in (pos[0], 3, pos[2])]
            band = cube(
                name + "Stripe", inset, [size[0] if size[0] > 1 else 0.2, 0.4, size[2] if size[2] > 1 else 0.2], stripe
            )
            band["components"][0]["castShadows"] = False
            objs.append(band)
    cam = camera("Main Camera", cam_pos, look_at_euler(cam_pos, target), fov=50, tag="MainCamera")
    rig = obj(
        "Showcase",
        comps=[
            {"type": "CameraOrbit", "edge_threshold": 0, "zoom_speed": 0, "speed": 0, "speed_x": 60},
            {"type": "ShowcaseTurn", "orbit": "Showcase", "degreesPerSecond": 6},
        ],
        children=[cam],
    )
    return objs + [rig]


def vehicle_card(name, good, stats, price, r, owned=None):
    """What a player reads while browsing a vehicle: its name, what it is good at, its figures
    and price ("OWNED" once the vehicle is bought). Rides with its model on a canvas of its own, so
    it changes as the player browses. `owned`: the owned flag and the path of the vehicle's object."""
    price_tag = label("Price", at(1, 1, -16, -8, 110, 36), price, 18, WHITE, "MiddleRight", bold=False)
    if owned:
        flag, vehicle = owned
        price_tag["components"].append(
            {"type": "PriceTag", "label": vehicle + "/InfoCanvas/Info/Price", "ownedFlag": flag}
        )
    card = obj("Info", comps=[r, image((0.05, 0.1, 0.2, 0.94), "rounded")],
               children=[label("Name", at(0, 1, 16, -8, 220, 36), name.upper(), 24, YELLOW, "MiddleLeft"),
                         price_tag,
                         label("GoodAt", at(0.5, 0.5, 0, 4, 336, 56), good, 19, WHITE, bold=False),
                         label("Stats", at(0.5, 0, 0, 8, 336, 28), stats, 18, (0.8, 0.9, 1, 1))])
    return canvas([card], name="InfoCanvas", order=1)


def stars(n):
    return "%d/5" % max(1, min(5, n))


# The primary flow's two skybuses: the prefabs' mass (kg), wheel radius (m) and tyre grip.
SKYBUSES = [
    dict(
        name="City Skybus",
        good="Heavy and steady: big wheels ride over kerbs and bumps",
        mass=1300,
        r=0.6,
        grip=1.3,
        price="FREE",
    ),
    dict(
        name="Swift Skybus",
        good="Light and nimble: quick off the lights, tight in the turns",
        mass=950,
        r=0.5,
        grip=1.6,
        price="500 COINS",
    ),
]


def half_up(x):
    return int(math.floor(x + 0.5 + 1e-6))


def pickup_stars(mass):
    """Every vehicle pulls with the same motor, so the lighter one picks up speed quicker."""
    return half_up(5 - 3 * (mass - 900) / 400.0)


def grip_stars(grip):
    return half_up((grip - 1.4) * 10)
