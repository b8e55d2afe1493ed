"""AI traffic: the waypoint loops, the cars placed on them, the getaway cars the police chase,
and the traffic lights with their stop bars. `alt_*` builders are the alternate flow's.
"""
import math

from .builders import (cube, mat, mr, obj)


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



# ----------------------------------------------------------------------------- alternate flow

def alt_traffic():
    """Five looped roads around grid blocks (corners 80 m apart), two cars on each, one police car
    chasing the getaway car. No traffic lights: their stop bars would stand in the garage cars'
    way (the cars sit lower than the bus)."""
    loops = [(-160, -160, 0, 0), (0, -160, 160, 0), (-160, 0, 0, 160), (0, 0, 160, 160), (-80, -80, 80, 80)]
    roads, cars, road_pts = [], [], []
    for r, (x0, z0, x1, z1) in enumerate(loops):
        pts = loop_points(x0, z0, x1, z1)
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
