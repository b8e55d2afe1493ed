"""AI traffic: the waypoint loops, the cars placed on them, the getaway cars the police chase,
and the traffic lights with their stop bars. `alt_*` builders are the alternate flow's.
"""
import math

from .builders import (cube, mat, mr, obj)


def lane_points(corners, before, after=40, spacing=20):
    """Points round the closed lane through the lane corners `corners`: on each side the first
    point `after` m past its corner, then every `spacing` m, the last `before` m short of the next
    corner. The driver steers by the goal's sideways offset in metres taken as degrees, so the
    point after a turn lies well down the new street: the car at the junction sees it far to the
    side and turns hard enough to stay in its lane."""
    pts = []
    n = len(corners)
    for i in range(n):
        a, b = corners[i], corners[(i + 1) % n]
        dx, dz = b[0] - a[0], b[1] - a[1]
        L = math.hypot(dx, dz)
        d = after
        while d < L - before - spacing / 2:
            pts.append((a[0] + dx * d / L, a[1] + dz * d / L))
            d += spacing
        pts.append((a[0] + dx * (L - before) / L, a[1] + dz * (L - before) / L))
    return pts


def loop_points(x0, z0, x1, z1, lane=3.0):
    """Clockwise loop inside the rectangle of streets (x0,z0)-(x1,z1), on the right-hand lanes:
    right turns only."""
    a0, b0, a1, b1 = x0 + lane, z0 + lane, x1 - lane, z1 - lane
    return lane_points([(a0, b0), (a0, b1), (a1, b1), (a1, b0)], before=2)


def outer_ring_points(x0, z0, x1, z1, lane=3.0):
    """Anticlockwise ring outside the rectangle of streets, on the right-hand lanes: left turns,
    round the outside of each junction, so it crosses no lane that the inside loops drive."""
    a0, b0, a1, b1 = x0 - lane, z0 - lane, x1 + lane, z1 + lane
    return lane_points([(a0, b0), (a1, b0), (a1, b1), (a0, b1)], before=2)


# Quadrant loops (clockwise, inside lanes) and the ring round the whole grid (anticlockwise,
# outside lanes): no road crosses another's lane, so cars only ever queue behind one another.
QUADRANTS = [(-160, -160, 0, 0), (0, -160, 160, 0), (-160, 0, 0, 160), (0, 0, 160, 160)]
OUTER = (-160, -160, 160, 160)
# Traffic-light junctions: each where loops (and on the edge streets the ring) go straight
# through; none where a road turns, so no car stands at a red light half-way round a corner.
LIGHTS = [(-80, 0), (80, 0), (0, -80), (0, 80), (-160, -80), (160, 80), (80, -160)]

# Car settings by prefab: Custom, with each preset's drive and a city speed (the presets' 40 m/s,
# 135 m/s for the sports car, would carry a car off any street), except the police, whose chase
# needs the Police preset.
CITY_SPEED = 5  # m/s: what the driver's steering takes round a city corner in its lane
NORMAL = {"CarType": "Custom", "driveType": "FrontWheelDrive", "rayMod": "Yes", "torque": 300, "maxSpeed": CITY_SPEED,
          "brakeTorque": 5000}
SPORTS = {"CarType": "Custom", "driveType": "RearWheelDrive", "rayMod": "Yes", "torque": 450, "maxSpeed": CITY_SPEED,
          "brakeTorque": 10000}
GETAWAY = dict(SPORTS, maxSpeed=CITY_SPEED - 0.5)
# Trucks keep their preset's drive with the side rays on, which steer them clear of what stands
# at the edge of their lane.
TRUCK = {"CarType": "Custom", "driveType": "AllWheelDrive", "rayMod": "Yes", "torque": 350, "maxSpeed": CITY_SPEED,
         "brakeTorque": 7500}
# The police give chase only to a getaway car close by on their own street: the chase steers
# straight at the target, which across a block would mean through the buildings.
POLICE = {"policeAddons": {"ChaseRange": 10}}
CARS_PER_LOOP = 5
# Arrival radius (m): a car that comes out of a turn a little wide still reaches its point.
NEXT_WAY = 5
# A car held by its centre ray (a red light, the car ahead, the player's bus) waits: the stuck
# counter is cleared before it reaches the driver's reverse threshold of 200 blocked wheel passes,
# without the turn a cleared counter may add. Backing up blind into the queue behind would only
# start the next jam.
WAITING = {"Restart": True, "StackTime": 150, "AngleStack": 0}
# Two cars can wait for each other for good (one turning into the lane of one that waits behind
# it): a car held for 20 s, well past a red light, backs off a little into free room behind it
# (BackOffAfter), which undoes the knot. A queue behind a standing vehicle has no room and waits.
BACK_OFF = {"BackOffAfter": 20}
# A car pulling away from a stop at full lock only scrubs its tyres on the spot: it turns its
# wheels at most 25 degrees until it rolls (PullAwayLock).
PULL_AWAY = {"PullAwayLock": 25}
# Side rays at 10 and 20 degrees: they reach across the car's own lane and its kerb, not into the
# oncoming lane, whose passing cars would nudge a car towards the kerb, car after car, until it
# stands against the road works there.
SIDE_RAYS = {"RayAngle": 20}


def car_settings(prefab):
    return dict({"TrafficCar": NORMAL, "SportsCar": SPORTS, "Truck": TRUCK, "PoliceCar": POLICE}.get(prefab, {}))


def all_roads():
    pts = [loop_points(*q) for q in QUADRANTS] + [outer_ring_points(*OUTER)]
    roads = [obj("Road%d" % (r + 1), comps=[{"type": "WayRoad", "ShowLines": True}],
                 children=[obj("P%d" % i, [round(p[0], 3), 0.5, round(p[1], 3)], tag="Way") for i, p in enumerate(ps)])
             for r, ps in enumerate(pts)]
    return roads, pts


def placed_car(prefab, name, road, pts, idx, extra=None, tag=None):
    """A car standing on point `idx` of road number `road` (1-based), facing the next point."""
    p, q = pts[idx % len(pts)], pts[(idx + 1) % len(pts)]
    yaw = math.degrees(math.atan2(q[0] - p[0], q[1] - p[1]))
    over = {"Waypoints": "Traffic/Roads/Road%d" % road, "rayMod": "Yes", "currentWaypoint": (idx + 1) % len(pts),
            "FindWaypoint": False, "NextWay": NEXT_WAY}
    over.update(WAITING)
    over.update(SIDE_RAYS)
    over.update(BACK_OFF)
    over.update(PULL_AWAY)
    over.update(car_settings(prefab))
    over.update(extra or {})
    car = {"prefab": prefab, "name": name, "position": [round(p[0], 2), 0.6, round(p[1], 2)],
           "euler": [0, round(yaw, 1), 0], "overrides": {".": {"ISMART": over}}}
    if tag: car["tag"] = tag
    return car


def traffic():
    roads, road_pts = all_roads()
    cars = []
    # The long trucks drive the ring, whose turns are wide; the loops' tight right turns would
    # carry them into the oncoming lane.
    loop_kinds = ["TrafficCar", "SportsCar", "TrafficCar", "TrafficCar", "PoliceCar"]
    ring_kinds = ["Truck", "TrafficCar", "Truck", "SportsCar", "TrafficCar"]
    getaway_roads = (0, 3)
    n = 0
    for r, pts in enumerate(road_pts):
        for k in range(CARS_PER_LOOP):
            idx = (k * len(pts)) // CARS_PER_LOOP + 1
            prefab = ring_kinds[k] if r == len(QUADRANTS) else loop_kinds[(k + r) % len(loop_kinds)]
            if prefab == "PoliceCar" and r not in getaway_roads: prefab = "TrafficCar"
            cars.append(placed_car(prefab, "%s%d" % (prefab, n), r + 1, pts, idx))
            n += 1
    # Getaway cars for the police to chase, one on each road with a police car.
    for r in getaway_roads:
        cars.append(placed_car("SportsCar", "Getaway%d" % r, r + 1, road_pts[r], 3, dict(GETAWAY), tag="Enemy"))
    lights = [traffic_light("Light_%d_%d" % (x, z), x, z) for (x, z) in LIGHTS]
    return obj("Traffic", children=[obj("Roads", children=roads), obj("Cars", children=cars),
                                    obj("TrafficLights", children=lights)])


def traffic_light(name, x, z):
    """One signal per approach; the red lamp carries a low bar across the incoming lane that the
    AI cars' rays see (0.25 m to 0.7 m above the road: under a car's and above a truck's origin).
    The bar sits below the bus body, so the player's bus is not stopped."""
    heads = []
    for k, (dx, dz) in enumerate(((0, -1), (0, 1), (-1, 0), (1, 0))):
        hx, hz = -dx, -dz            # heading of cars on this approach
        rgx, rgz = hz, -hx           # their right-hand side
        sx, sz = x + dx * 7.5, z + dz * 7.5
        px, pz = sx + rgx * 6.8, sz + rgz * 6.8
        bx, bz = sx + rgx * 3.2, sz + rgz * 3.2
        bar = [5.6, 0.45, 0.12] if rgx else [0.12, 0.45, 5.6]
        def lamp(nm, y, col):
            return cube(nm, [px, y, pz], [0.34, 0.34, 0.34], mat(col, emission=list(col[:3]) + [1], unlit=True))
        red = obj("Red", children=[lamp("Lamp", 5.35, (1, 0.1, 0.08, 1)),
                                   obj("StopBar", [bx, 0.475, bz], tag="NotFail",
                                       comps=[{"type": "BoxCollider", "size": bar}])])
        yel = obj("Yellow", active=False, children=[lamp("Lamp", 4.9, (1, 0.75, 0.05, 1))])
        grn = obj("Green", active=False, children=[lamp("Lamp", 4.45, (0.1, 1, 0.3, 1))])
        pole = obj("Pole", [px, 0, pz], children=[
            obj("Post", [0, 2.2, 0], scale=[0.18, 2.2, 0.18], comps=[mr("Cylinder", mat((0.2, 0.2, 0.22, 1)))]),
            cube("Box", [0, 4.9, 0], [0.42, 1.45, 0.42], mat((0.1, 0.1, 0.1, 1)))])
        ns = k < 2
        hp = "Traffic/TrafficLights/%s/Head%d/" % (name, k)
        heads.append(
            obj(
                "Head%d" % k,
                comps=[
                    {
                        "type": "TrafficLights",
                        "Red": hp + "Red",
                        "Yellow": hp + "Yellow",
                        "Green": hp + "Green",
                        "RedTime": 8 if ns else 11,
                        "GreenTime": 9 if ns else 6,
                        "DelayTime": 2,
                    }
                ],
                children=[pole, red, yel, grn],
            )
        )
    return obj(name, children=heads)



# ----------------------------------------------------------------------------- alternate flow

def alt_traffic():
    """The same roads as the primary city, two cars on each, and a police car on the road of the
    getaway car it chases. No traffic lights: their stop bars would stand in the garage cars' way
    (the cars sit lower than the bus)."""
    roads, road_pts = all_roads()
    cars = []
    n = 0
    for r, pts in enumerate(road_pts):
        kinds = ["Truck", "TrafficCar"] if r == len(QUADRANTS) else ["TrafficCar", "SportsCar"][::1 if r % 2 else -1]
        for k in range(2):
            idx = (k * len(pts)) // 2 + 2
            cars.append(placed_car(kinds[k], "%s%d" % (kinds[k], n), r + 1, pts, idx))
            n += 1
    cars.append(placed_car("SportsCar", "Getaway", 4, road_pts[3], 3, dict(GETAWAY), tag="Enemy"))
    cars.append(placed_car("PoliceCar", "Police", 4, road_pts[3], 0))
    return obj("Traffic", children=[obj("Roads", children=roads), obj("Cars", children=cars)])
