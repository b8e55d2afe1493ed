"""Level content: each level's stops, zones, rings, hazards, coins and camera moments.
The primary flow's five levels first, then the alternate flow's ten (`alt_*`, `ALT_LEVELS`).
"""
import math

from .builders import (GREY, WHITE, YELLOW, at, camera, canvas, cube, fill, image, label, look_at_euler, text,
    mat, mr, obj, particles, stream, trigger)
from .models import (person, walker)
from .city import (BUILDING_COLS, GRID)

LANE = 3.0


def moment_sound(clip, volume):
    """Plays `clip` each time its object is switched on (the boarding walk, a ring's shot), on the
    effects volume, heard the same wherever the camera is."""
    return {"type": "AudioSource", "clip": clip, "volume": volume, "playOnAwake": True, "spatialBlend": 0}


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
                             comps=[mr("Cylinder", mat((1, 0.8, 0.1, 1), emission=[0.35, 0.25, 0, 1],
                                                       smoothness=0.9))])])


SLOW_MOMENT_SECONDS = 4  # real seconds the slow-motion moment lasts at most
CART_REACH = 12  # m each side of the avenue's centre: kerb to kerb and across both pavements
HAZARD_COIN_CLEARANCE = 14  # m along the road between a coin and the path of a moving hazard
HAZARD_AMBER = (1, 0.6, 0.05, 1)


def cart_z(dz, pz):
    return (dz + pz) / 2 - 15


def crossing_z(dz, pz):
    return (dz + pz) / 2 + 25


def blinking(name, pos, scale, colour, period=0.8):
    """A lamp that flashes on and off (half a period each)."""
    lamp = obj(name, pos, scale=scale, comps=[mr("Sphere", mat(colour, emission=list(colour), unlit=True))])
    return obj(name + "Flash", comps=[{"type": "Animation", "clip": "Flash",
                                       "clips": [{"name": "Flash", "length": period, "wrap": "Loop",
                                                  "tracks": [{"path": name,
                                                              "active": [[0, True], [period / 2, False]]}]}]}],
               children=[lamp])


def roadworks_sign():
    """An amber board on a post over the road works, seen down the avenue over the cars."""
    return [cube("SignPost", [0, 1.9, 0.3], [0.12, 3.8, 0.12], mat(GREY)),
            cube("SignBoard", [0, 3.6, 0.3], [1.6, 1.0, 0.08], mat(HAZARD_AMBER, emission=[0.5, 0.3, 0, 1])),
            cube("SignStripe", [0, 3.6, 0.25], [1.4, 0.22, 0.06], mat(WHITE, unlit=True)),
            blinking("SignLamp", [0, 4.3, 0.3], [0.4, 0.4, 0.4], (1, 0.75, 0.1, 1))]


def cart_body():
    """The runaway cart: a yellow and black crate with a mast and a flashing beacon."""
    yellow = mat((1, 0.82, 0.05, 1), emission=[0.45, 0.35, 0, 1])
    black = mat((0.08, 0.08, 0.08, 1))
    # the crate fills its 2 m trigger: what the player sees is what hits
    return [cube("Crate", [0, 0, 0], [2.0, 1.8, 2.0], yellow),
            cube("Stripe", [0, 0.35, 0], [2.05, 0.3, 2.05], black),
            cube("StripeLow", [0, -0.35, 0], [2.05, 0.3, 2.05], black),
            cube("Mast", [0, 2.1, 0], [0.12, 2.4, 0.12], mat(GREY)),
            cube("Flag", [0.65, 2.9, 0], [1.2, 0.75, 0.05], mat(HAZARD_AMBER, emission=[0.5, 0.3, 0, 1])),
            blinking("Beacon", [0, 3.45, 0], [0.7, 0.7, 0.7], (1, 0.45, 0.05, 1), period=0.6)]


def warning_sign(name, pos):
    """A yellow diamond on a post at the kerb, ahead of a crossing hazard."""
    return obj(name, pos, children=[
        cube("Post", [0, 1.4, 0], [0.12, 2.8, 0.12], mat(GREY)),
        cube("Diamond", [0, 2.8, 0], [1.2, 1.2, 0.08], mat((1, 0.85, 0.1, 1), emission=[0.4, 0.32, 0, 1]),
             euler=[0, 0, 45]),
        cube("Mark", [0, 2.8, -0.06], [0.5, 0.35, 0.04], mat((0.08, 0.08, 0.08, 1)))])


def beacon_post(name, pos):
    """A black and white post with a flashing amber globe: the mark of a pedestrian crossing."""
    return obj(name, pos, children=[
        cube("Post", [0, 1.6, 0], [0.14, 3.2, 0.14], mat(WHITE)),
        cube("BandA", [0, 1.0, 0], [0.16, 0.4, 0.16], mat((0.08, 0.08, 0.08, 1))),
        cube("BandB", [0, 2.2, 0], [0.16, 0.4, 0.16], mat((0.08, 0.08, 0.08, 1))),
        blinking("Globe", [0, 3.4, 0], [0.55, 0.55, 0.55], (1, 0.6, 0.05, 1), period=1.0)])


def lollipop():
    """The crossing patrol's round sign on a pole, held over the nurses' heads."""
    return obj("Lollipop", [0.7, 0, 0.3], children=[
        cube("Pole", [0, 1.5, 0], [0.06, 3.0, 0.06], mat(WHITE)),
        obj("Sign", [0, 2.9, 0], [90, 0, 0], [0.8, 0.04, 0.8],
            comps=[mr("Cylinder", mat((0.95, 0.2, 0.15, 1), emission=[0.4, 0.05, 0.03, 1]))])])


def places(n, L):
    """Where level `n` (from 1) stands: its path prefix, the avenue's and the bus lane's x, the two stops' z."""
    return "Levels/Level%d/" % n, L["x"], L["x"] + LANE, L["doc"], L["pat"]


def hospital_zone(L):
    """Centre and size of the hospital stop's zone: over the helipad, or on the forecourt."""
    return (HELIPAD, [14, 14, 14]) if L["pad"] else (FOREcourt, [18, 24, 14])


def doctors_stop(n, L):
    """Places the doctors' stop: its zone and blue box, the markers, the waiting doctor and the doctors who board."""
    P, x, lx, dz, pz = places(n, L)
    doc = []
    # The blue box painted on the lane is the stop's second volume: a bus in it has come through the
    # zone (which reaches into the box), so the pick-up starts the moment the bus is on the blue.
    doc.append(trigger("Zone", [lx, 3, dz + 1], [7, 6, 12],
                       comps=[{"type": "PickUpDoctors", "doctors": P + "DoctorsStop/Doctors",
                               "particles": P + "DoctorsStop/Sparkle", "ownParticles": P + "DoctorsStop/Marker"}]))
    doc.append(trigger("PlusVolume", [lx, 3, dz + 8], [7, 6, 4], comps=[{"type": "doctorTriggerPlus"}],
                       visible=(0.2, 0.6, 1, 0.5)))
    doc.append(particles("Marker", [lx, 0.2, dz + 8], (0.3, 0.7, 1, 0.8), rate=30, speed=2.5, size=0.5, radius=3))
    doc.append(particles("Sparkle", [lx + 4, 0.5, dz + 8], (1, 1, 1, 0.9), rate=40, speed=3, size=0.35, radius=1,
                         active=False))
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
    # the chime: the bus stands where it counts, the doctors set off
    doc.append(walker("Doctors", [[lx + 10, 0.16, dz + 8], [lx + 4.2, 0.16, dz + 8]], 3.5,
                      [(0.95, 0.95, 0.97, 1), (0.6, 0.85, 0.95, 1)], "doc2", count=2,
                      body_comps=[moment_sound("board_chime", 0.7)]))
    return obj("DoctorsStop", children=doc)


def patient_stop(n, L):
    """Places the patient's stop: its zone and red box, the nurses who carry the patient aboard, their camera."""
    P, x, lx, dz, pz = places(n, L)
    pat = []
    pat.append(trigger("Zone", [lx, 3, pz + 1], [7, 6, 12],
                       comps=[{"type": "PatientOnBusScript", "nurses1": P + "PatientStop/Nurses1",
                               "parkParticle": P + "PatientStop/Marker", "flyButton": "Canvas/Controls/FlyButton",
                               "hospialParticles": P + "HospitalStop/Marker"}]))
    pat.append(trigger("PlusVolume", [lx, 3, pz + 8], [7, 6, 4], comps=[{"type": "playerTriggerScript"}],
                       visible=(1, 0.4, 0.4, 0.5)))
    pat.append(particles("Marker", [lx, 0.2, pz + 8], (1, 0.35, 0.35, 0.8), rate=30, speed=2.5, size=0.5, radius=3))
    pat.append(trigger("CutToCam2", [lx + 8.2, 1, pz + 8], [1.2, 2, 3],
                       comps=[{"type": "cam2OnScript", "cam2": P + "PatientStop/NurseCam",
                               "nurse1": P + "PatientStop/Nurses1", "nurse2": P + "PatientStop/Nurses2"}]))
    pat.append(trigger("DoorEnd", [lx + 5.6, 1, pz + 8], [1.2, 2, 3],
                       comps=[{"type": "NursesOffScript", "nurse1": P + "PatientStop/Nurses1",
                               "nurse2": P + "PatientStop/Nurses2", "cam1": "Cameras/BoardingCam",
                               "cam2": P + "PatientStop/NurseCam", "flyButton": "Canvas/Controls/FlyButton",
                               "player": "Vehicles/Bus0"}]))
    stretcher = [cube("Stretcher", [0, 0.9, 0.9], [0.7, 0.12, 2.0], mat(WHITE)),
                 person("Patient", [0, 0.95, 0.9], (0.55, 0.75, 0.95, 1), [-90, 0, 0])]
    g1 = walker("Nurses1", [[lx + 12, 0.16, pz + 8], [lx + 7.6, 0.16, pz + 8]], 3.0, [(0.4, 0.75, 0.7, 1)], "nurse1",
                count=2, body_comps=[moment_sound("board_chime", 0.7)])
    g1["children"] += stretcher
    g2 = walker("Nurses2", [[lx + 7.4, 0.16, pz + 8], [lx + 4.2, 0.16, pz + 8]], 3.0, [(0.4, 0.75, 0.7, 1)], "nurse2",
                count=2)
    g2["children"] += stretcher
    if n == 1:
        # walks a step ahead of the nurses, so it reaches the door before they switch off; a solid
        # collider on their kinematic body, as a trigger meeting a trigger is never reported
        g2["children"].append(obj("Hint", [0, 1, 1.0], tag="asdf",
                                  comps=[{"type": "BoxCollider", "size": [0.4, 1, 0.4]}]))
    pat += [g1, g2]
    # the second boarding camera walks behind the nurses as they carry the patient to the bus
    cp = [lx + 10, 2.2, pz + 16]
    pat.append(camera("NurseCam", cp, look_at_euler(cp, [lx + 5, 1, pz + 8]), fov=50, depth=2, active=False,
                      comps=[{"type": "FollowController", "target": P + "PatientStop/Nurses1", "distance": 5,
                              "height": 2.2}]))
    pat.append(obj("Hospital bed sign", [lx + 9.5, 0, pz + 3], children=[
        obj("Post", [0, 1.3, 0], scale=[0.12, 1.3, 0.12], comps=[mr("Cylinder", mat(GREY))]),
        cube("Plate", [0, 2.8, 0], [1.4, 0.9, 0.08], mat((0.9, 0.15, 0.15, 1), emission=[0.3, 0.02, 0.02, 1]))]))
    return obj("PatientStop", children=pat)


def hospital_stop(n, L):
    """Places the hospital stop's own objects (a list): its zone, the marker and beam, the checkpoint, the nurses."""
    P = places(n, L)[0]
    hp, hsize = hospital_zone(L)
    hos = []
    hos.append(trigger("Zone", hp, hsize, comps=[{"type": "DropOnHospitalScript", "nurse": P + "HospitalStop/Nurses",
                       "flyButton": "Canvas/Controls/FlyButton", "particle": P + "HospitalStop/ZoneFx"}]))
    hos.append(trigger("PlusVolume", hp, hsize, comps=[{"type": "hospitalTriggerPlusScript"}]))
    ground = hp[1] - hsize[1] / 2
    hos.append(particles("ZoneFx", [hp[0], ground + 0.3, hp[2]], (0.3, 1, 0.4, 0.8), rate=40, speed=3, size=0.6,
                         radius=5))
    hos.append(obj("Marker", [hp[0], ground, hp[2]], children=[
        cube("Ring", [0, 0.1, 0], [hsize[0], 0.1, hsize[2]], mat((0.3, 1, 0.4, 0.45), unlit=True)),
        particles("Beam", [0, 0.2, 0], (0.4, 1, 0.5, 0.7), rate=25, speed=8, size=1.0, life=2.5, radius=2, angle=5)]))
    hos.append(obj("Checkpoint", [hp[0], ground + 2, hp[2]], tag="checkpoint"))
    hos.append(walker("Nurses", [[hp[0] - 3, ground + 0.1, hp[2] - 3], [hp[0] - 3, ground + 0.1, hp[2] + 8]], 5,
                      [(0.4, 0.75, 0.7, 1)], "Untagged", count=3))
    return hos


def coin_line(n, L):
    """Places the coins along the road in the bus lane, clear of the stops and of the cart's and crossing's paths."""
    P, x, lx, dz, pz = places(n, L)
    # a coin never draws the bus into a hazard
    cz, nz = cart_z(dz, pz), crossing_z(dz, pz)
    coins = []
    zs = [L["start"] + 25 + k * ((pz - L["start"] - 30) / 11.0) for k in range(12)]
    for k, z in enumerate(zs):
        if abs(z - dz) < 12 or abs(z - pz) < 12: z += 14
        for hz_z in (cz, nz):
            if abs(z - hz_z) < HAZARD_COIN_CLEARANCE: z = hz_z + HAZARD_COIN_CLEARANCE
        coins.append(coin("Coin%d" % k, [lx + (0.0 if k % 3 else -1.5), 1.3, round(z, 1)]))
    return obj("Coins", children=coins)


def roadworks(n, L):
    """Places the three road works, each with its amber sign, at the kerb of the opposite lane."""
    P, x, lx, dz, pz = places(n, L)
    # the bus meets them when it overtakes wide; they reach 0.4 m into the street, so the oncoming
    # lane stays open for the traffic (an AI car a little off its lane line still passes them)
    works = []
    for k, z in enumerate((dz - 30, (dz + pz) / 2 + 10, pz - 25)):
        works.append(obj("Roadworks%d" % k, [x - 6.0, 0, z],
                         comps=[{"type": "Rigidbody", "isKinematic": True},
                                {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [0.8, 1.2, 1]},
                                {"type": "failScript"}],
                         children=roadworks_sign() + [
                             cube("Bar", [0, 0.9, 0], [0.8, 0.35, 0.3],
                                  mat((1, 0.45, 0.05, 1), emission=[0.3, 0.1, 0, 1])),
                             cube("LegL", [-0.3, 0.45, 0], [0.2, 0.9, 0.5], mat(WHITE)),
                             cube("LegR", [0.3, 0.45, 0], [0.2, 0.9, 0.5], mat(WHITE)),
                             obj("Cone", [0, 0.4, -1.2], scale=[0.5, 0.4, 0.5],
                                 comps=[mr("Cylinder", mat((1, 0.4, 0, 1)))])]))
    return works


def runaway_cart(n, L):
    """Places the runaway cart crossing the avenue between the stops, its route and the warning sign before it."""
    P, x, lx, dz, pz = places(n, L)
    cz = cart_z(dz, pz)
    # bright yellow with a flashing beacon on a mast that shows over the traffic and the kerb from far
    # down the avenue, and a warning sign at the bus's kerb before its crossing; faster on later levels
    wp = [obj("A", [x - CART_REACH, 1, cz]), obj("B", [x + CART_REACH, 1, cz])]
    cart = obj("RunawayCart", [x - CART_REACH, 1, cz],
               comps=[{"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 2]},
                      {"type": "WayPoints", "wayPoints": [P + "Hazards/CartRoute/A", P + "Hazards/CartRoute/B"],
                       "movingSpeed": 4 + (n - 1) // 2}],
               children=cart_body())
    return [obj("CartRoute", children=wp), cart, warning_sign("CartSign", [x + 7.2, 0, cz - 40])]


def zebra_crossing(n, L):
    """Places the zebra crossing with its beacon posts, and the nurses walking over it who lose the level."""
    P, x, lx, dz, pz = places(n, L)
    nz = crossing_z(dz, pz)
    zebra = [cube("Stripe%d" % k, [x - 5 + k * 1.4, 0.04, nz], [0.7, 0.02, 4], mat(WHITE, unlit=True))
             for k in range(8)]
    # a flashing amber globe on a tall post at each kerb marks the crossing from far off
    zebra += [beacon_post("Beacon%d" % k, [x + side * 7.4, 0, nz]) for k, side in enumerate((-1, 1))]
    # running into the nurses loses the level
    walk = [[x - 9, 0.05, nz], [x + 9, 0.05, nz], [x + 9, 0.05, nz + 0.01], [x - 9, 0.05, nz]]
    nurses = walker("CrossingNurses", walk, 14, [(0.4, 0.75, 0.7, 1)], "Untagged", count=2, active=True, loop=True,
                    body_comps=[{"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 1.4], "center": [0, 1, 0]},
                                {"type": "DestroyNursesOnCollision"}],
                    # the crossing patrol's sign, held high over the nurses' heads
                    children_extra=[lollipop()],
                    # not solid: walking across the avenue they would shove the AI cars out of their
                    # lanes; the bus touching them still loses the level through the trigger
                    solid=False)
    return [obj("Crossing", children=zebra), nurses]


def hazards(n, L):
    """Places the level's fail obstacles under one object: the road works, the runaway cart, the zebra crossing."""
    return obj("Hazards", children=roadworks(n, L) + runaway_cart(n, L) + zebra_crossing(n, L))


def slow_motion(n, L):
    """Places the slow-motion zone and its fixed camera on the levels that have one (a list, else empty)."""
    P, x, lx, dz, pz = places(n, L)
    if not L["slow"]:
        return []
    sz = (dz + pz) / 2 + 45
    # the moment lasts a few seconds of real time, however long the bus stays in the zone
    zone = trigger("SlowMotionZone", [lx, 4, sz], [8, 8, 16],
                   comps=[{"type": "lowTimeScale", "mainCam": "Cameras/ChaseCam",
                           "momentSeconds": SLOW_MOMENT_SECONDS}],
                   visible=(0.7, 0.4, 1, 0.35))
    # the fixed camera of the slow-motion moment stands ahead of the zone high over the bus's
    # own pavement (the road works stand at the far kerb), over the traffic of both lanes,
    # and turns with the bus as it comes through
    cp = [x + 10, 9, sz + 22]
    cam = camera("SlowMotionCam", cp, look_at_euler(cp, [lx, 1.5, sz]), fov=50, depth=-1, tag="cam",
                 comps=[{"type": "staticCamera", "player": "Vehicles/Bus0"}])
    return [zone, cam]


def ring(nm, pos, col, active=True):
    """A ring of twelve glowing segments, 14 m across, for the bus to fly through."""
    parts = []
    for k in range(12):
        a = k * math.pi / 6
        parts.append(cube("S%d" % k, [math.cos(a) * 7, math.sin(a) * 7, 0], [3.8, 0.8, 0.8],
                          mat(col, emission=list(col[:3]) + [1]), euler=[0, 0, math.degrees(a) + 90]))
    return obj(nm, pos, children=parts, active=active)


def civilians(P):
    """The paths of the six civilians who watch the rings, for the gates that show and hide them."""
    return [P + "Civilians/Civilian%d" % k for k in range(6)]


def first_ring(n, L):
    """Places the first ring over the avenue's end, the civilians who watch it, its shot and gate (a list, or empty)."""
    P, x, lx, dz, pz = places(n, L)
    if not L["rings"]:
        return []
    out = []
    rp = [lx, 16, 215]
    out.append(ring("FirstRing", rp, (1, 0.75, 0.1, 1)))
    civ = []
    for k in range(6):
        coat = stream("civilian coat", n, k).choice(BUILDING_COLS)
        civ.append(person("Civilian%d" % k, [lx - 8 + k * 3, 0.1, 196], coat, [0, 180, 0]))
    out.append(obj("Civilians", children=civ, active=True))
    for c in civ: c["active"] = False
    cp, end = [lx + 30, 12, 190], [lx - 25, 20, 195]
    shot = {"name": "Shot", "length": 15, "wrap": "Once",
            "tracks": [{"path": "", "position": [[0] + cp, [15] + end]},
                       {"path": "", "rotation": [[0] + look_at_euler(cp, rp), [15] + look_at_euler(end, rp)]}]}
    out.append(camera("RingCam", cp, look_at_euler(cp, rp), fov=55, depth=3, active=False,
                      comps=[moment_sound("ring_pass", 0.8), {"type": "Animation", "clip": "Shot", "clips": [shot]}]))
    out.append(trigger("FirstRingGate", rp, [12, 12, 3],
                       comps=[{"type": "FirstBusCollider", "Civilion": civilians(P), "AnimCam": P + "RingCam",
                               "Mycam": "Cameras/ChaseCam", "FirstRing": P + "FirstRing",
                               "SecondRing": P + "HospitalStop/SecondRing"}]))
    return out


def second_ring(n, L):
    """Places the second ring at the hospital, its closing shot and gate (a list for the hospital stop, or empty)."""
    P = places(n, L)[0]
    hp, hsize = hospital_zone(L)
    if not L["rings"]:
        return []
    # the second ring leads to the hospital: it belongs to the drop-off, so a level played
    # without one (check mode) never shows it
    out = [ring("SecondRing", [hp[0], hp[1], hp[2] - hsize[2] / 2], (0.2, 0.9, 1, 1), active=False)]
    c2 = [hp[0] - 30, hp[1] + 10, hp[2] - 30]
    # the closing shot follows the bus in over the hospital (the scene's bus 0 stands for the chosen one)
    out.append(camera("FinaleCam", c2, look_at_euler(c2, hp), fov=55, depth=3, active=False,
                      comps=[moment_sound("ring_pass", 0.8),
                             {"type": "CameraFollow", "target": "Vehicles/Bus0", "distance": 22, "height": 9,
                              "heightDamping": 1.5, "rotationDamping": 1.5}]))
    out.append(trigger("SecondRingGate", hp, hsize,
                       comps=[{"type": "SecondBusCollider", "Civilion": civilians(P),
                               "AnimCam": P + "HospitalStop/FinaleCam", "Mycam": "Cameras/ChaseCam",
                               "SecondRing": P + "HospitalStop/SecondRing"}]))
    return out


def level(i, L):
    """Builds level `i` (from 0) of the primary flow from its parts."""
    n = i + 1
    lx = L["x"] + LANE
    hp, _ = hospital_zone(L)
    # The parts are built in the order they draw random numbers (every person its skin, the civilians
    # their coats too), so the scenes stay the same; the hospital stop is built before the coins.
    ch = [doctors_stop(n, L), patient_stop(n, L)]
    hospital = hospital_stop(n, L)
    ch += [coin_line(n, L), hazards(n, L)] + slow_motion(n, L) + first_ring(n, L)
    ch.append(obj("HospitalStop", children=hospital + second_ring(n, L)))
    ch += [check_mode(n, L, lx), route(L, lx, hp)]
    return obj("Level%d" % n, active=False, children=ch)


def climb_out(L, lx):
    """The bot's flight from the patient stop along the avenue to the river (through the ring)."""
    fly = [[lx, 14, L["pat"] + 45], [lx, 18, 190]]
    if L["rings"]:
        fly.append([lx, 16, 215])
    return fly


def route(L, lx, hp):
    """Points the autoplay bot steers toward (docs/autoplay.md): Drive along the lane through both
    stops, then Flight: climb out along the avenue, over its end (and through the ring), and into
    the hospital zone from the south. No components: the game never reads them."""
    drive = [[lx, 0, L["doc"] + 8], [lx, 0, L["pat"] + 8]]
    fly = climb_out(L, lx)
    if L["pad"]:
        fly += [[hp[0], hp[1] + 2, 300], list(hp)]
    else:
        fly += [[hp[0], hp[1], 285], list(hp)]
    return obj("Route", children=[
        obj("Drive", children=[obj("D%d" % k, p) for k, p in enumerate(drive)]),
        obj("Flight", children=[obj("F%d" % k, p) for k, p in enumerate(fly)])])


# ----------------------------------------------------------------------------- check mode

# The finish of the check mode: a landing pad on the north bank, across the river from the
# avenue's end, in clear air (the hospital and the skyline stand further north).
FINISH_Z = 258
FINISH_SIZE = [16, 14, 16]


def finish_pad(P, fx):
    """The chequered pad with its beam; the trigger above it (tag "checkpoint", so the guide arrow
    points at it) fades the screen, holds the bus and pays out (LevelComplete)."""
    ch = [
        cube(
            "Deck",
            [0, 0.12, 0],
            [FINISH_SIZE[0], 0.24, FINISH_SIZE[2]],
            mat(WHITE, base="Checker", textureScale=[8, 8]),
            collider=True,
            tag="NotFail",
        ),
        cube(
            "Edge",
            [0, 0.1, 0],
            [FINISH_SIZE[0] + 1.2, 0.2, FINISH_SIZE[2] + 1.2],
            mat((1, 0.6, 0.1, 1), emission=[0.5, 0.25, 0, 1], unlit=True),
        ),
        particles("Beam", [0, 0.4, 0], (1, 0.75, 0.2, 0.75), rate=30, speed=8, size=0.9, life=2.2, radius=3, angle=5),
    ]
    for k, (px, pz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        ch.append(obj("Flag%d" % k, [px * (FINISH_SIZE[0] / 2 + 1), 0, pz * (FINISH_SIZE[2] / 2 + 1)], children=[
            obj("Pole", [0, 2, 0], scale=[0.1, 2, 0.1], comps=[mr("Cylinder", mat(GREY))]),
            cube("Cloth", [0.6, 3.6, 0], [1.2, 0.8, 0.04], mat(WHITE, base="Checker", textureScale=[2, 1]))]))
    zone = trigger(
        "FinishZone",
        [0, FINISH_SIZE[1] / 2, 0],
        FINISH_SIZE,
        tag="checkpoint",
        comps=[{"type": "LevelComplete", "animator": "FadeCanvas/Fade", "comShip": P + "CheckMode/AirAmbulance"}],
    )
    return obj("Finish", [fx, 0, FINISH_Z], children=[zone] + ch)


def air_ambulance(fx):
    """`comShip`: the hospital airship that comes for the patient while the screen is dark, and
    hangs over the pad when it clears."""
    red = mat((0.9, 0.1, 0.12, 1), emission=[0.45, 0.04, 0.04, 1])
    return obj("AirAmbulance", [fx, 17, FINISH_Z + 34], [0, 90, 0], active=False, children=[
        obj("Hull", [0, 0, 0], scale=[9, 9, 30], comps=[mr("Sphere", mat((0.96, 0.97, 1, 1), smoothness=0.6))]),
        cube("CrossV", [4.6, 0, 0], [0.2, 4, 1.3], red),
        cube("CrossH", [4.6, 0, 0], [0.2, 1.3, 4], red),
        cube("CrossV2", [-4.6, 0, 0], [0.2, 4, 1.3], red),
        cube("CrossH2", [-4.6, 0, 0], [0.2, 1.3, 4], red),
        cube("Gondola", [0, -5.2, 2], [3, 2, 8], mat((0.85, 0.87, 0.9, 1))),
        cube("FinTop", [0, 4.2, -13], [0.3, 4, 4], red),
        cube("FinL", [-4.2, 0, -13], [4, 0.3, 4], red),
        cube("FinR", [4.2, 0, -13], [4, 0.3, 4], red),
        particles("Lights", [0, -6.5, 2], (1, 1, 1, 0.9), rate=12, speed=1, size=0.5, life=1, radius=1.5),
    ])


def check_mode(n, L, lx):
    """What check mode adds to level `n` (shown by GameManager in that mode, instead of the
    hospital drop-off): the finish pad across the river, the airship it calls, and the flight the
    autoplay bot takes there after the patient is aboard."""
    P = "Levels/Level%d/" % n
    fx = lx
    fly = climb_out(L, lx) + [[fx, 11, 238], [fx, 7, FINISH_Z]]
    route = obj("Route", children=[obj("Flight", children=[obj("F%d" % k, p) for k, p in enumerate(fly)])])
    return obj("CheckMode", active=False, children=[finish_pad(P, fx), air_ambulance(fx), route])


def fade_canvas():
    """The screen fade of the finish (LevelComplete's animator): clear while playing, "fadeOut"
    darkens it, "fadeIn" clears it again. Above every other canvas; never takes a tap."""
    def alpha(a, b, t):
        return {"length": t, "wrap": "Once",
                "tracks": [{"path": "", "component": "Image", "field": "color.a", "curve": {"linear": [0, a, t, b]}}]}
    animator = {"type": "Animator", "controller": {
        "start": "Clear",
        "states": [{"name": "Clear", "clip": alpha(0, 0, 0.1)}, {"name": "FadeOut", "clip": alpha(0, 1, 1.2)},
                   {"name": "FadeIn", "clip": alpha(1, 0, 1.0)}],
        "transitions": [{"from": "*", "to": "FadeOut", "trigger": "fadeOut"},
                        {"from": "*", "to": "FadeIn", "trigger": "fadeIn"}]}}
    img = image((0, 0, 0, 0))
    img["raycastTarget"] = False
    return canvas([obj("Fade", comps=[fill(), img, animator])], name="FadeCanvas", order=20)



# ----------------------------------------------------------------------------- alternate flow

START_Z = -190


# Each level: junctions the route turns at (road centres, in order), the finish as a fraction of
# the last leg, centre-line bollards, the time allowed (s) and the brief.
ALT_LEVELS = [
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


def mid_blocks(a, b, k):
    """Up to k places along a leg (fractions of it), each halfway between two junctions of the
    grid and 20 m or more from the leg's ends: cars come out of a turn wide, so a bollard near a
    junction stands in their way."""
    ux, uz, L = unit(a, b)
    along = 1 if abs(uz) > abs(ux) else 0
    ts = []
    for g0, g1 in zip(GRID, GRID[1:]):
        t = ((g0 + g1) / 2 - a[along]) / (b[along] - a[along])
        if 20 <= t * L <= L - 20:
            ts.append(t)
    ts.sort()
    if len(ts) > k:
        ts = [ts[round(i * (len(ts) - 1) / (k - 1))] for i in range(k)] if k > 1 else [ts[len(ts) // 2]]
    return ts


def bollard_row(name, a, b, k):
    """Centre-line bollards between two lane corners (on the road's centre, between the lanes):
    touching one is a crash (AltLevelCrash)."""
    ux, uz, L = unit(a, b)
    rx, rz = uz, -ux
    out = []
    for i, t in enumerate(mid_blocks(a, b, k)):
        # back from the lane to the centre line
        x = a[0] + (b[0] - a[0]) * t - rx * LANE
        z = a[1] + (b[1] - a[1]) * t - rz * LANE
        yaw = math.degrees(math.atan2(ux, uz))
        out.append(
            obj(
                "%s%d" % (name, i),
                [x, 0, z],
                [0, yaw, 0],
                comps=[
                    {"type": "Rigidbody", "isKinematic": True},
                    {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [1.0, 1.2, 4.0]},
                    {"type": "AltLevelCrash"},
                ],
                children=[
                    cube("Block", [0, 0.45, 0], [0.9, 0.9, 3.8], mat((0.95, 0.95, 0.95, 1), base="Concrete")),
                    cube(
                        "StripeA", [0, 0.92, -1], [0.92, 0.06, 0.9], mat((1, 0.45, 0.05, 1), emission=[0.4, 0.15, 0, 1])
                    ),
                    cube(
                        "StripeB", [0, 0.92, 1], [0.92, 0.06, 0.9], mat((1, 0.45, 0.05, 1), emission=[0.4, 0.15, 0, 1])
                    ),
                    obj(
                        "Lamp",
                        [0, 1.1, 0],
                        scale=[0.25, 0.2, 0.25],
                        comps=[mr("Sphere", mat((1, 0.8, 0.1, 1), emission=[1, 0.7, 0, 1], unlit=True))],
                    ),
                    # a tall orange and white marker post that shows the row down the road
                    cube(
                        "Marker", [0, 1.9, -1.6], [0.14, 2.0, 0.14], mat((1, 0.45, 0.05, 1), emission=[0.4, 0.15, 0, 1])
                    ),
                    cube("MarkerBand", [0, 2.3, -1.6], [0.16, 0.3, 0.16], mat(WHITE, unlit=True)),
                    blinking("MarkerLamp", [0, 3.0, -1.6], [0.3, 0.3, 0.3], (1, 0.75, 0.1, 1)),
                ],
            )
        )
    return out


BAR_GREEN, BAR_AMBER, BAR_RED = (0.2, 0.85, 0.35, 1), (1, 0.75, 0.1, 1), (0.95, 0.25, 0.2, 1)
# fraction of the level's time after which what is left of the bar turns amber, then red
BAR_AMBER_AT, BAR_RED_AT = 0.6, 0.8


def bar_colour_tracks(path, T):
    """The whole bar shows how much time is left: green while plenty, amber with four tenths or
    fewer, red with the last two (stepped keys: each colour holds until the next)."""
    keys = [(0, BAR_GREEN), (round(T * BAR_AMBER_AT, 2), BAR_AMBER), (round(T * BAR_RED_AT, 2), BAR_RED)]
    return [{"path": path, "component": "Image", "field": "color." + ch,
             "curve": {"keys": [[t, col[c], 0 if k == 0 else "inf", "inf"] for k, (t, col) in enumerate(keys)]}}
            for c, ch in enumerate("rgb")]


def hud_for_level(n, L, T):
    """The level's own overlay: title, brief and a ten-segment time bar the clock empties."""
    segs = [obj("Seg%d" % k, comps=[at(0, 0.5, 8 + k * 34, 0, 30, 22), image(BAR_GREEN, "rounded")]) for k in range(10)]
    # the clock under the bar, as large as the primary flow's
    bar = obj(
        "TimeBar",
        comps=[at(0.5, 1, 0, -118, 360, 36), image((0.05, 0.1, 0.2, 0.75), "rounded")],
        children=segs
        + [
            obj(
                "Cap",
                comps=[
                    at(0.5, 0, 0, -50, 360, 44),
                    text("TIME  %d:%02d" % (T // 60, T % 60), 34, (0.85, 0.92, 1, 1)),
                    {"type": "HudCountdown", "seconds": T, "prefix": "TIME  "},
                ],
            )
        ],
    )
    head = obj("Brief", comps=[at(0.5, 1, 0, -20, 820, 84), image((0.05, 0.1, 0.2, 0.7), "rounded")], children=[
        label("Title", at(0.5, 1, 0, -8, 800, 34), "LEVEL %d  -  %s" % (n, L["title"].upper()), 24, YELLOW),
        label("Text", at(0.5, 0, 0, 10, 800, 28), L["brief"], 19, WHITE, bold=False)])
    return canvas([head, bar], name="HUD", order=1)


def alt_level(i, L):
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
            signs.append(
                obj(
                    "Cone%d_%d" % (k, m),
                    [c[0] + ux * (5 + m * 2.5) + vx * 0.0 - ux * 0, 0, c[1] + uz * (5 + m * 2.5)],
                    scale=[0.45, 0.45, 0.45],
                    children=[
                        obj("C", [0, 0.5, 0], comps=[mr("Cylinder", mat((1, 0.4, 0, 1), emission=[0.3, 0.1, 0, 1]))])
                    ],
                )
                if False
                else obj(
                    "Cone%d_%d" % (k, m),
                    [c[0] + ux * 14 + (m - 1) * 2.2 * uz, 0, c[1] + uz * 14 - (m - 1) * 2.2 * ux],
                    children=[
                        obj(
                            "C",
                            [0, 0.5, 0],
                            scale=[0.5, 0.5, 0.5],
                            comps=[mr("Cylinder", mat((1, 0.4, 0, 1), emission=[0.3, 0.1, 0, 1]))],
                        ),
                        cube("Band", [0, 0.6, 0], [0.52, 0.12, 0.52], mat(WHITE)),
                    ],
                )
            )
    # an arrow a little after the start, pointing up the first leg
    ux, uz, _ = unit(pts[0], pts[1])
    signs.append(
        chevron(
            "Go", (pts[0][0] + ux * 25 + uz * 5.5, pts[0][1] + uz * 25 - ux * 5.5), math.degrees(math.atan2(ux, uz))
        )
    )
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
    tracks += [t for k in range(10) for t in bar_colour_tracks("HUD/TimeBar/Seg%d" % k, T)]
    tracks.append({"path": "TimeUp", "active": [[0, False], [T, True]]})
    ch.append(trigger("TimeUp", [0, 20, 0], [700, 120, 800], comps=[{"type": "AltLevelCrash"}], active=False))
    ch.append(hud_for_level(n, L, T))
    comps = [{"type": "Animation", "clip": "Clock",
              "clips": [{"name": "Clock", "length": T + 0.5, "wrap": "Once", "tracks": tracks}]}]
    return obj("Level%d" % n, active=False, comps=comps, children=ch), pts
