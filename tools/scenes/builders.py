"""Builders shared by every scene: objects, meshes and materials, triggers, particles, UI
rectangles, texts, buttons and panels, cameras, the sky and sun, and writing the output
(JSON files under assets/, WAV sounds). Colours used across the flows live here too.
"""
import json
import math
import os
import random
import struct
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

ASSETS = os.path.join(ROOT, "assets")

# Every random draw comes from the stream of its own concern, named by what it makes
# (stream("building", block, corner)): adding an object, or a draw, to one concern leaves every other
# concern's draws as they were. Each flow's main sets its own seed, so the two cities differ.
content_seed = 1307


def stream(*key):
    """The random stream of one concern of the content being written."""
    return random.Random(repr((content_seed,) + key))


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



def guide_arrow(pos, scale=1.0):
    """The guide arrow that rides in front of a chase camera and points at the next goal: a shaft
    with a chevron head, casting no shadow (one would wander over the road with the view)."""
    green = mat((0.2, 1, 0.3, 1), emission=[0.1, 0.6, 0.15, 1])

    def part(name, at, size, euler=None):
        o = cube(name, [v * scale if v else 0 for v in at], [v * scale for v in size], green, euler=euler)
        o["components"][0]["castShadows"] = False
        return o
    return obj("Arrow", pos, comps=[{"type": "ArrowDirection"}], children=[
        part("Shaft", [0, 0, -0.1], [0.18, 0.08, 0.9]),
        part("TipL", [-0.16, 0, 0.3], [0.14, 0.08, 0.5], euler=[0, 40, 0]),
        part("TipR", [0.16, 0, 0.3], [0.14, 0.08, 0.5], euler=[0, -40, 0])])

def trigger(name, pos, size, comps=None, tag=None, visible=None, active=None):
    """A trigger box; the collider carries the size so the transform stays unscaled."""
    c = [{"type": "BoxCollider", "isTrigger": True, "size": list(size)}] + (comps or [])
    ch = []
    if visible:
        ch.append(obj("Marker", [0, -size[1] / 2 + 0.06, 0], scale=[size[0], 0.05, size[2]],
                      comps=[mr("Cube", mat(visible, unlit=True))]))
    return obj(name, pos, comps=c, children=ch or None, tag=tag, active=active)


def particles(name, pos, color, rate=20, speed=2, size=0.6, life=1.5, radius=1.0, angle=25, euler=(-90, 0, 0),
              active=None):
    return obj(name, pos, euler, comps=[{"type": "ParticleSystem", "startSpeed": speed, "startSize": size,
                                         "startLifetime": life, "rateOverTime": rate,
                                         "startColor": list(color), "angle": angle, "radius": radius}], active=active)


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
    comps = [r, image(color, sprite), {"type": "Button", "onClick": bindings, "clickSound": "ui_click"}]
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
    # the buttons' clicks play on the canvas's source
    return obj(name, comps=[{"type": "Canvas", "sortOrder": order},
                            {"type": "AudioSource", "playOnAwake": False, "volume": 0.6}], children=children)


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


def write_wav(name, samples, rate=22050):
    path = os.path.join(ASSETS, "resources", "audio", name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 30000)) for s in samples))


def dump(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")



# ----------------------------------------------------------------------------- alternate flow

ORANGE = (0.95, 0.6, 0.1, 1)

PURPLE = (0.6, 0.3, 0.9, 1)
