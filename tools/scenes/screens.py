"""Screens and HUD: the loading screens, main menus, vehicle and level selections, the garage,
the story, the gameplay HUD with its touch controls and panels. `alt_*` builders are the
alternate flow's.
"""
from .builders import (BLUE, GREEN, GREY, ORANGE, PURPLE, RED, WHITE, YELLOW, at, bind, button,
    camera, canvas, cube, fill, image, label, look, look_at_euler, mat, mr, obj, panel, rect, stream,
    text)
from .models import (CARS, PRICES, bus_model, car_model)
from .city import (BUILDING_COLS, road_segment)
from .levels import (ALT_LEVELS)
from .showroom import (SKYBUSES, grip_stars, pickup_stars, showroom, stars, vehicle_card)


def touch(name, r, control, caption, color=(1, 1, 1, 0.35), kind="Button", size=30):
    c = [r, image(color, "circle"), {"type": "TouchControl", "control": control, "kind": kind}]
    return obj(name, comps=c, children=[label("Label", fill(), caption, size)] if caption else None)


LEADERBOARD_ID = "skybus-coins-earned"


LEADERBOARD_NAME = "Coins earned"


def leaderboard_manager():
    return {"type": "LeaderboardManager", "leaderboardId": LEADERBOARD_ID, "leaderboardName": LEADERBOARD_NAME}


def leaderboard_object():
    """The leaderboard's link for a screen's buttons (it signs the player in as the screen starts)."""
    return obj("Leaderboard", comps=[leaderboard_manager()])


def run_results(r=None):
    """The won panel's results (time, road coins, knocks, stars), counted up by the RunRecorder;
    above the panel's sentence, which stands on its rows of buttons."""
    return label("Results", r or at(0.5, 0, 0, 330, 600, 150), "", 24, WHITE, bold=False)


def best_run_label(r, align="MiddleCenter"):
    """The time to beat, shown by the RunRecorder for a few seconds as the level starts."""
    return label("Best", r, "", 22, (0.8, 0.9, 1, 1), align)


def run_recorder(best="Canvas/Best"):
    return {"type": "RunRecorder", "results": "Canvas/CompletePanel/Card/Results", "bestAtStart": best}


def save_replay(r, note_r, size=22):
    """The won panel's SAVE REPLAY (the recording of the run, written by the window or downloaded
    in the browser) and the note that says where it went, in a gap of the card that no button uses."""
    path = "Canvas/CompletePanel/Card/SaveReplayButton"
    b = button("SaveReplayButton", r, "SAVE REPLAY", [bind(path, "SaveReplayButton", "Save")], color=ORANGE, size=size)
    b["components"].append({"type": "SaveReplayButton", "note": "Canvas/CompletePanel/Card/ReplayNote"})
    return [b, label("ReplayNote", note_r, "", 18, (0.85, 0.92, 1, 1), bold=False)]


def best_label():
    """A level button's best time and stars with the chosen vehicle (LevelRecords); empty until won."""
    return label("Best", at(0.5, 1, 0, -16, 146, 26), "", 16, YELLOW)


def ghost_button(r):
    return button(
        "GhostButton", r, "GHOST ON", [bind("LevelManager", "LevelRecords", "ToggleGhosts")], color=GREY, size=22
    )


# Sizes for fingers: a canvas unit is at least 0.55 CSS px (engine/ui/canvas.h), so anything a
# player taps is at least TAP units on each side (48 CSS px on the smallest phone) and GAP units
# (8 CSS px) from the next. Every screen fits 1108 x 618 units: a 4:3 screen and a small phone.
TAP = 92
GAP = 20
# The two columns of a settings card (x of each column's left edge from the card's centre).
LEFT_COLUMN, RIGHT_COLUMN = -510, 10


def cap(name, x, y, caption, size=26):
    """The caption that starts a settings row (500 units wide from x)."""
    return label(name, at(0.5, 0.5, x + 80, y, 160, 40), caption, size, WHITE, "MiddleLeft")


def slider(name, x, y, lo=0, hi=100, value=100):
    """The slider of a settings row, after its caption."""
    return obj(
        name,
        comps=[
            at(0.5, 0.5, x + 305, y, 250, TAP),
            {
                "type": "Slider",
                "minValue": lo,
                "maxValue": hi,
                "value": value,
                "wholeNumbers": True,
                "direction": "LeftToRight",
            },
        ],
    )


def choice(name, x, y, caption, bindings, size, w=150):
    """One choice of a settings row, marked under its button while chosen."""
    mark = obj("Mark", comps=[at(0.5, 0, 0, -12, w - 20, 8), image(YELLOW, "rounded")])
    return button(name, at(0.5, 0.5, x, y, w, TAP), caption, bindings, color=BLUE, size=size, children=[mark])


def settings_rows(card, rows, host="Canvas/Settings", controls_card="Canvas/ControlsPanel"):
    """The rows of a settings card at the given (column x, height) from the card's centre: "music"
    and "effects" (sliders 0..100), "steer" (steer buttons, wheel or tilt), "shadows" (on or off)
    and "controls" (opens the controls card), each choice marked under its button. Each row is a
    caption and its controls, 500 units wide. Returns the row objects and the SettingsPanel's
    references."""
    def b(m, arg=None): return [bind(host, "SettingsPanel", m, arg)]
    objs, refs = [], {}
    for row, (x, y) in rows:
        if row in ("music", "effects"):
            name = row.capitalize()
            objs += [cap(name + "Cap", x, y, row.upper()), slider(name + "Slider", x, y)]
            refs[row + "Slider"] = card + name + "Slider"
        elif row == "steer":
            steer = cap("SteerCap", x, y, "STEER")
            # the caption names the steering of the device in use; the choices are the touch screen's
            steer["components"].append({"type": "InputText", "touch": "STEER", "keys": "STEER {Left} {Right}",
                                        "controller": "STEER: STICK"})
            objs += [steer, choice("ButtonsMode", x + 220, y, "< >", b("ButtonsMode"), 26, 100),
                     choice("WheelMode", x + 340, y, "WHEEL", b("WheelMode"), 22, 100),
                     choice("TiltMode", x + 460, y, "TILT", b("TiltMode"), 24, 100)]
            refs.update(
                buttonsMark=card + "ButtonsMode/Mark",
                wheelMark=card + "WheelMode/Mark",
                tiltMark=card + "TiltMode/Mark",
            )
        elif row == "shadows":
            objs += [cap("ShadowsCap", x, y, "SHADOWS"), choice("ShadowsOn", x + 245, y, "ON", b("ShadowsOn"), 26),
                     choice("ShadowsOff", x + 415, y, "OFF", b("ShadowsOff"), 26)]
            refs.update(shadowsOnMark=card + "ShadowsOn/Mark", shadowsOffMark=card + "ShadowsOff/Mark")
        elif row == "controls":
            objs += [cap("ControlsCap", x, y, "CONTROLS", 22),
                     button("ControlsButton", at(0.5, 0.5, x + 335, y, 330, TAP), "SIZE, HAND, TILT",
                            [bind(controls_card, "GameObject", "SetActive", True)], color=PURPLE, size=22)]
    return objs, refs


# What the controls card says the controls are, for the device in use ({Name}: the key bound to it).
CONTROLS_HELP = {
    "touch": "GAS and BRAKE on the right; steer with < >, the wheel or by tilting. In the air UP and DOWN pitch.",
    "keys": "{Gas} gas, {Reverse} reverse, {Left} {Right} steer, {Brake} brake, {FlyButton} fly, "
    "{CarButton} drive, P pause.",
    "controller": "RT gas, LT reverse, left stick steers, A brake, X fly, Y drive, right stick pitches, Start pause.",
}


def controls_panel(host, name="ControlsPanel", parent="Canvas/"):
    """The controls card, opened from the settings card: tilt sensitivity, the left-handed layout,
    the button size, vibration on or off, and what the controls of the device in use are, in the
    settings card's two columns. Returns the panel and the SettingsPanel's references."""
    card = parent + name + "/Card/"
    def b(m, arg=None): return [bind(host, "SettingsPanel", m, arg)]
    L, Rc = LEFT_COLUMN, RIGHT_COLUMN
    rows = [
        cap("TiltCap", L, 125, "TILT"),
        slider("SensitivitySlider", L, 125, 50, 200, 100),
        cap("HandCap", L, 15, "HAND"),
        choice("RightHanded", L + 245, 15, "RIGHT", b("RightHanded"), 24),
        choice("LeftHanded", L + 415, 15, "LEFT", b("LeftHanded"), 24),
        cap("VibrationCap", L, -95, "VIBRATION", 22),
        choice("VibrationOn", L + 245, -95, "ON", b("VibrationOn"), 26),
        choice("VibrationOff", L + 415, -95, "OFF", b("VibrationOff"), 26),
        cap("SizeCap", Rc, 125, "BUTTONS"),
    ]
    for k, pct in enumerate((100, 125, 150)):
        rows.append(choice("Size%d" % pct, Rc + 220 + 120 * k, 125, "%d%%" % pct, b("ButtonSize", pct), 22, 100))
    help_text = label(
        "Help", at(0.5, 0.5, Rc + 250, -40, 500, 150), CONTROLS_HELP["touch"], 21, (0.85, 0.92, 1, 1), bold=False
    )
    help_text["components"].append({"type": "InputText", "touch": CONTROLS_HELP["touch"], "keys": CONTROLS_HELP["keys"],
                                     "controller": CONTROLS_HELP["controller"]})
    rows.append(help_text)
    rows.append(
        button(
            "ControlsDoneButton",
            at(0.5, 0, 0, 24, 220, TAP),
            "OK",
            [bind(parent + name, "GameObject", "SetActive", False)],
            color=GREEN,
        )
    )
    refs = {"sensitivitySlider": card + "SensitivitySlider", "rightHandMark": card + "RightHanded/Mark",
            "leftHandMark": card + "LeftHanded/Mark", "sizeMarks": [card + "Size%d/Mark" % p for p in (100, 125, 150)],
            "vibrationOnMark": card + "VibrationOn/Mark", "vibrationOffMark": card + "VibrationOff/Mark"}
    return panel(name, rows, title="CONTROLS", w=1040, h=560), refs


def settings(controls=None):
    """The settings panel (music and effects volume, steer buttons, wheel or tilt, shadows, the
    controls card) and the object that runs it. On a level's HUD (`controls`: the path of its
    touch controls) it also switches the steer buttons and the wheel."""
    P = "Canvas/SettingsPanel/Card/"
    rows, comp = settings_rows(P, [("music", (LEFT_COLUMN, 125)), ("effects", (LEFT_COLUMN, 15)),
                                   ("controls", (LEFT_COLUMN, -95)), ("steer", (RIGHT_COLUMN, 125)),
                                   ("shadows", (RIGHT_COLUMN, 15))])
    done = button(
        "DoneButton",
        at(0.5, 0, 0, 24, 220, TAP),
        "OK",
        [bind("Canvas/SettingsPanel", "GameObject", "SetActive", False)],
        color=GREEN,
    )
    comp["type"] = "SettingsPanel"
    if controls:
        comp["buttonsControls"] = [controls + "/CarButtons/Left", controls + "/CarButtons/Right"]
        comp["wheelControls"] = [controls + "/CarButtons/Wheel"]
    card, refs = controls_panel("Canvas/Settings")
    comp.update(refs)
    return [obj("Settings", comps=[comp]), panel("SettingsPanel", rows + [done], title="SETTINGS", w=1040, h=560), card]


def open_settings():
    return [bind("Canvas/SettingsPanel", "GameObject", "SetActive", True)]


def loading_bar():
    """A bar under LOADING... that fills over the loading screen's six seconds."""
    fill_img = {"type": "Image", "color": list(YELLOW), "fillMethod": "Horizontal", "fillAmount": 0}
    return obj("Bar", comps=[at(0.5, 0.5, 0, -195, 500, 18), image((1, 1, 1, 0.18), "rounded")],
               children=[obj("Fill", comps=[fill(), fill_img, {"type": "LoadingBar", "seconds": 6}])])


def lock_label(k):
    """What opens level k+1 while it is locked (shown by the level screen)."""
    if k == 0: return obj("Lock", active=False)
    return label("Lock", at(0.5, 1, 0, -6, 146, 26), "AFTER LEVEL %d" % k, 15, YELLOW, bold=False)


def lost_cause(sub):
    """The lost panel's sentence, rewritten with the cause of the loss each time the panel shows."""
    sub["components"].append({"type": "LostPanelCause"})
    return sub


def won_reward(sub):
    """The won panel's sentence, rewritten with the coins the win paid each time the panel shows."""
    sub["components"].append({"type": "WonPanelReward"})
    return sub


def drive_and_fly_buttons():
    """The touch controls of both flows: the driving buttons, and the flying stick (hidden)."""
    car = obj(
        "CarButtons",
        comps=[fill()],
        children=[
            touch("Left", at(0, 0, 40, 40, 150, 150), "Left", "<", size=60),
            touch("Right", at(0, 0, 210, 40, 150, 150), "Right", ">", size=60),
            dict(
                touch("Wheel", at(0, 0, 40, 40, 320, 150), "SteeringWheel", "< STEER >", kind="Axis", size=26),
                active=False,
            ),
            touch("Gas", at(1, 0, -40, 40, 150, 170), "Gas", "GAS", (0.2, 0.8, 0.3, 0.6)),
            touch("Brake", at(1, 0, -210, 40, 130, 130), "Brake", "BRAKE", (0.9, 0.25, 0.2, 0.6), size=24),
            touch("Reverse", at(1, 0, -360, 40, 110, 110), "Reverse", "R", (0.5, 0.5, 0.6, 0.6)),
        ],
    )
    stick = obj("JoyStick", active=False, comps=[fill()], children=[
        # all along the bottom edge, under the bus the camera follows
        touch("Stick", at(0, 0, 50, 40, 200, 200), "Roll", "", (1, 1, 1, 0.3), kind="Axis"),
        touch("Climb", at(1, 0, -190, 40, 130, 130), "Gas", "UP", (0.2, 0.8, 0.3, 0.6)),
        touch("Dive", at(1, 0, -40, 40, 130, 130), "Brake", "DOWN", (0.9, 0.25, 0.2, 0.6), size=24),
        touch("YawLeft", at(1, 0, -480, 40, 120, 120), "Left", "<", size=50),
        touch("YawRight", at(1, 0, -340, 40, 120, 120), "Right", ">", size=50),
    ])
    return car, stick


# FLY (on the road) right above GAS, where the thumb on the pedals finds it; grown with GAS as one
# corner group it still clears the top bar and the hint row on every phone at every button size.
# DRIVE (in the air) high on the right, off the bus the camera follows in flight.
def fly_at():
    return at(1, 0, -40, 40 + 170 + GAP, 150, 96)


def drive_at():
    return at(1, 1, -40, -230, 150, 96)


def throttle(active=True):
    """The flight throttle: upright along the left edge above the stick, clear of the bus and of
    the view ahead; its caption beside it, on the side facing the middle (the left-handed layout
    takes both to the right edge)."""
    o = obj(
        "Throttle",
        active=active,
        comps=[
            at(0, 0, 50, 270, TAP, 200),
            {"type": "Slider", "minValue": 500, "maxValue": 1500, "value": 500, "direction": "BottomToTop"},
        ],
        children=[
            label("Label", rect((1, 0.5), (1, 0.5), (0, 0.5), (10, 0), (170, 30)), "THROTTLE", 22, WHITE, "MiddleLeft")
        ],
    )
    return o


# The level-1 hints that name a button, for touch, keys ({Name}: the key bound to it) and a controller.
HINT_FLY = {"touch": "Patient aboard! Tap FLY to take off", "keys": "Patient aboard! Press {FlyButton} to take off",
            "controller": "Patient aboard! Press X to take off"}
HINT_DRIVE = {"touch": "Tap DRIVE to land and drive again", "keys": "Press {CarButton} to land and drive again",
              "controller": "Press Y to land and drive again"}


def control_layout(keep_clear, extra=()):
    """The player's layout of the touch controls below and of `extra` (mirrored, grown), keeping
    clear of `keep_clear`."""
    c = {"type": "ControlLayout", "keepClear": keep_clear}
    if extra: c["extra"] = list(extra)
    return c


def hud():
    gm = "GameManager"
    def cc(arg): return [bind(gm, "GameManager", "clickCall", arg)]
    top = obj(
        "TopBar",
        comps=[rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 104)), image((0.05, 0.1, 0.2, 0.65))],
        children=[
            label("TimeLabel", at(0.5, 0.5, -70, 0, 120, 60), "TIME", 24, (0.8, 0.9, 1, 1)),
            label("Timer", at(0.5, 0.5, 50, 0, 140, 60), "0:00", 40, YELLOW),
            obj("CoinIcon", comps=[at(0, 0.5, 40, 0, 44, 44), image(YELLOW, "circle")]),
            obj(
                "Coins",
                comps=[at(0, 0.5, 150, 0, 170, 60), text("0", 30, WHITE, "MiddleLeft"), {"type": "CoinCounter"}],
            ),
            button("PauseButton", at(1, 0.5, -16, 0, 100, TAP), "II", cc("pause"), color=(0.95, 0.6, 0.1, 1)),
            best_run_label(at(1, 0.5, -136, 0, 270, 40), "MiddleRight"),
        ],
    )
    car, stick = drive_and_fly_buttons()
    controls = obj(
        "Controls",
        comps=[
            fill(),
            control_layout(
                ["Canvas/TopBar", "Canvas/StartIns", "Canvas/FlyIns", "Canvas/BusIns"], extra=["Canvas/Flight/Throttle"]
            ),
        ],
        children=[
            car,
            stick,
            button(
                "FlyButton",
                fly_at(),
                "FLY",
                [bind("PlayerController", "PlayerControls", "FlyButton")],
                color=(0.15, 0.55, 0.95, 1),
                active=False,
            ),
            button(
                "CarButton",
                drive_at(),
                "DRIVE",
                [bind("PlayerController", "PlayerControls", "CarCuttonFn")],
                color=(0.95, 0.6, 0.1, 1),
                active=False,
            ),
        ],
    )
    flight = obj("Flight", comps=[fill()], children=[throttle()])
    # One hint at a time, in the row under the top bar, clear of the bus and of the controls; each
    # waits for the button it names and says it the way of the device in use.
    def ins(name, words, control=None, seconds=0, active=False):
        words = words if isinstance(words, dict) else {"touch": words}
        hint = {"type": "InstructionHint", "seconds": seconds}
        if control: hint["control"] = control
        txt = label("Text", fill(), words["touch"], 28, WHITE)
        if len(words) > 1: txt["components"].append(dict({"type": "InputText"}, **words))
        return obj(
            name,
            active=active,
            comps=[at(0.5, 1, 0, -150, 760, 80), image((0.05, 0.1, 0.2, 0.75), "rounded"), hint],
            children=[txt],
        )
    instr = [ins("StartIns", "Follow the arrow: pick up the doctors at the blue stop"),
             ins("FlyIns", HINT_FLY, control="Canvas/Controls/FlyButton"),
             ins("BusIns", HINT_DRIVE, control="Canvas/Controls/CarButton", seconds=6)]
    def pbtn(name, caption, arg, x, col, size=None):
        extra = {} if size is None else {"size": size}
        return button(name, at(0.5, 0, x, 24, 180, TAP), caption, cc(arg), color=col, **extra)
    # a card of three rows: the sentence, one wide button, the three ways on along the bottom
    paused = panel(
        "PausePanel",
        [
            label("Sub", at(0.5, 0, 0, 254, 500, 60), "Take a breath.", 30, (0.8, 0.9, 1, 1), bold=False),
            pbtn("ResumeButton", "RESUME", "resume", 200, GREEN),
            pbtn("RestartButton", "RESTART", "restart", 0, BLUE),
            pbtn("HomeButton", "HOME", "home", -200, GREY),
            button("SettingsButton", at(0.5, 0, 0, 136, 240, TAP), "SETTINGS", open_settings(), color=PURPLE, size=24),
        ],
        title="PAUSED",
        h=460,
    )
    done = panel(
        "CompletePanel",
        [
            run_results(),
            won_reward(label("Sub", at(0.5, 0, 0, 254, 560, 60), "Patient delivered  +250 coins", 32, YELLOW)),
            pbtn("NextButton", "NEXT", "next", 200, GREEN),
            pbtn("RestartButton", "PLAY AGAIN", "restart", 0, BLUE, size=24),
            pbtn("HomeButton", "HOME", "home", -200, GREY),
            button(
                "ScoreButton",
                at(0.5, 0, -145, 136, 270, TAP),
                "POST SCORE",
                [
                    bind("Canvas/Leaderboard", "LeaderboardManager", "OnAddScoreToLeaderBorad"),
                    bind("Canvas/Leaderboard", "LeaderboardManager", "OnShowLeaderBoard"),
                ],
                color=PURPLE,
                size=24,
            ),
        ] + save_replay(at(0.5, 0, 145, 136, 270, TAP), at(0.5, 0, 0, 482, 600, 26), size=24),
        title="LEVEL COMPLETE",
        card=(0.08, 0.3, 0.16, 0.96),
        h=600,
    )
    failed = panel(
        "FailedPanel",
        [
            lost_cause(
                label("Sub", at(0.5, 0.5, 0, 40, 560, 60), "The patient needs you. Try again!", 30, WHITE, bold=False)
            ),
            pbtn("RestartButton", "RETRY", "restart", 100, BLUE),
            pbtn("HomeButton", "HOME", "home", -100, GREY),
        ],
        title="LEVEL FAILED",
        card=(0.35, 0.08, 0.08, 0.96),
    )
    stingers(done, failed)
    level_canvas = canvas(
        [top, controls, flight] + instr + [paused, done, failed, leaderboard_object()] + settings("Canvas/Controls")
    )
    # the won and lost panels silence the level: their buttons' clicks are still heard
    level_canvas["components"][1]["ignoreListenerVolume"] = True
    return level_canvas


def stingers(won, lost):
    """The won and lost panels each play their short phrase when they come up (effects volume), heard
    over a level that has gone silent with its end."""
    for panel_obj, clip in ((won, "win_sting"), (lost, "lose_sting")):
        panel_obj["components"].append({"type": "AudioSource", "clip": clip, "playOnAwake": True, "volume": 0.8,
                                        "ignoreListenerVolume": True})


def backdrop(cam_pos, target, with_bus=True):
    objs = look()
    # Below the horizon the sky is the fog's colour, so the fogged far ground runs into it unbroken.
    objs[0]["components"][0]["groundColor"] = objs[0]["components"][0]["horizonColor"]
    objs.append(camera("Main Camera", cam_pos, look_at_euler(cam_pos, target), fov=55, tag="MainCamera",
                       comps=[{"type": "AudioListener"}]))
    # far past the fog's end, so no screen shape sees where the ground stops
    objs.append(obj("Ground", scale=[220, 1, 220], comps=[mr("Plane", mat(base="Grass", textureScale=[110, 110]))]))
    objs.append(road_segment("Road", 0, -150, 0, 150))
    for k in range(10):
        z = -60 + k * 24
        for side in (-1, 1):
            r = stream("screen street", k, side)
            h = r.choice([14, 20, 28, 36])
            objs.append(cube("B%d%d" % (k, side > 0), [side * 22, h / 2, z], [18, h, 18],
                             mat(r.choice(BUILDING_COLS), base="Building", textureScale=[3, 5])))
    if with_bus:
        objs.append(
            obj("Bus", [2.5, 0, 8], [0, -25, 0], children=bus_model((0.98, 0.98, 1, 1), (0.9, 0.12, 0.12, 1), 0.6))
        )
    return objs


def loading():
    objs = backdrop([8, 5, -6], [0, 3, 20])
    objs.append(obj("Loader", comps=[{"type": "LoadingScript"}]))
    objs.append(
        obj(
            "GameServices",
            comps=[
                {"type": "AutoLoad"},
                {
                    "type": "AdsIntegration",
                    "Admob_App_Id": "test-app",
                    "Admob_Banner_Id": "test-banner",
                    "Admob_Interstitial_Id": "test-interstitial",
                    "Admob_Rewarded_Id": "test-rewarded",
                    "Admob_Native_Id": "test-native",
                    "Facebook_Banner_Id": "test-fb-banner",
                    "Facebook_Interstitial_Id": "test-fb-interstitial",
                    "Vanta_Ads_Id": "test-vanta",
                },
                leaderboard_manager(),
            ],
        )
    )
    objs.append(
        canvas(
            [
                obj("Background", comps=[fill(), image((0.04, 0.08, 0.18, 0.55))]),
                label("Title", at(0.5, 0.5, 0, 130, 1000, 110), "SKYBUS RESCUE", 84, YELLOW),
                label("Tagline", at(0.5, 0.5, 0, 60, 900, 50), "Drive. Fly. Deliver.", 32, WHITE, bold=False),
                obj(
                    "Spinner",
                    comps=[at(0.5, 0.5, 0, -60, 110, 110), image((1, 1, 1, 0.9), "circle"), {"type": "loadingRotator"}],
                    children=[obj("Notch", comps=[at(0.5, 1, 0, -14, 28, 28), image((0.15, 0.55, 0.95, 1), "circle")])],
                ),
                label("Loading", at(0.5, 0.5, 0, -145, 600, 50), "LOADING...", 34, WHITE),
                loading_bar(),
            ]
        )
    )
    return {"objects": objs}


def quit_only(o):
    """A button that quits the game: hidden where the game cannot quit by itself (a page)."""
    o["components"].append({"type": "HideWhereGameCannotQuit"})
    return o


def mainmenu():
    objs = backdrop([-9, 4, -8], [2, 3, 18])
    objs.append(
        obj(
            "Music",
            tag="music",
            comps=[
                {
                    "type": "AudioSource",
                    "clip": "music_loop",
                    "loop": True,
                    "playOnAwake": True,
                    "volume": 0.55,
                    "mixGroup": "music",
                },
                {"type": "musicDonotDestroy", "music": "Music"},
            ],
        )
    )
    M = "MenuManager"
    def b(method): return [bind(M, "MainMenu", method)]
    objs.append(
        obj(
            M,
            comps=[
                {
                    "type": "MainMenu",
                    "p_PrivacyPolicy": "Canvas/PrivacyPanel",
                    "p_Exit": "Canvas/ExitPanel",
                    "b_Mute": "Canvas/MuteButton",
                    "b_Unmute": "Canvas/UnmuteButton",
                    "privacyPolicyUrl": "https://example.com/skybus/privacy",
                    "rateUsUrl": "market://details?id=com.example.skybus",
                    "moreGamesUrl": "market://search?q=pub:Example",
                }
            ],
        )
    )
    objs.append(leaderboard_object())
    objs.append(
        canvas(
            [
                # the title keeps clear of the native ad box in the top-left corner
                label("Title", at(0.5, 1, 80, -40, 640, 90), "SKYBUS RESCUE", 68, YELLOW),
                label("Tagline", at(0.5, 1, 80, -140, 640, 40), "The city's flying ambulance", 28, WHITE, bold=False),
                button("PlayButton", at(0.5, 0.5, 0, 40, 320, 110), "PLAY", b("Play"), color=GREEN, size=52),
                button(
                    "LeaderboardButton",
                    at(0.5, 0.5, 0, -82, 300, TAP),
                    "LEADERBOARD",
                    [bind("Leaderboard", "LeaderboardManager", "OnShowLeaderBoard")],
                    color=PURPLE,
                    size=24,
                ),
                button("RateButton", at(0.5, 0, -330, 24, 200, TAP), "RATE US", b("rateUs"), color=BLUE, size=26),
                button("MoreButton", at(0.5, 0, -110, 24, 200, TAP), "MORE GAMES", b("moreGames"), color=BLUE, size=24),
                button("PrivacyButton", at(0.5, 0, 110, 24, 200, TAP), "PRIVACY", b("p_privacy"), color=BLUE, size=26),
                # a page cannot close itself: the browser build hides it
                quit_only(button("ExitButton", at(0.5, 0, 330, 24, 200, TAP), "EXIT", b("Exit"), color=RED, size=26)),
                # the sound and the settings down the left edge, under the native ad box
                button("MuteButton", at(0, 0.5, 30, -92, 150, TAP), "SOUND OFF", b("Unmute"), color=GREY, size=20),
                button("UnmuteButton", at(0, 0.5, 30, -92, 150, TAP), "SOUND ON", b("Mute"), color=GREEN, size=20),
                button(
                    "SettingsButton", at(0, 0.5, 30, 20, 150, TAP), "SETTINGS", open_settings(), color=PURPLE, size=20
                ),
                panel(
                    "PrivacyPanel",
                    [
                        label(
                            "Body",
                            at(0.5, 0.5, 0, 30, 560, 180),
                            "We store your progress on this device only. Ads may use an advertising id.",
                            26,
                            WHITE,
                            bold=False,
                        ),
                        button(
                            "ReadButton",
                            at(0.5, 0, -130, 30, 220, TAP),
                            "READ POLICY",
                            b("privacyLink"),
                            color=BLUE,
                            size=24,
                        ),
                        button("OkButton", at(0.5, 0, 130, 30, 220, TAP), "OK", b("ok"), color=GREEN),
                    ],
                    title="PRIVACY",
                ),
                panel(
                    "ExitPanel",
                    [
                        label("Body", at(0.5, 0.5, 0, 30, 560, 100), "Leave Skybus Rescue?", 32, WHITE),
                        button("YesButton", at(0.5, 0, -130, 30, 220, TAP), "YES", b("yesExit"), color=RED),
                        button("NoButton", at(0.5, 0, 130, 30, 220, TAP), "NO", b("noExit"), color=GREEN),
                    ],
                    title="EXIT",
                    h=320,
                ),
            ]
            + settings()
        )
    )
    return {"objects": objs}


def vehicle_selection():
    objs = look()
    objs += showroom(
        24, 20, mat((0.1, 0.16, 0.3, 1), base="Building", textureScale=[10, 3]), [0, 4.5, -15], [0, 1.8, 0]
    )
    objs.append(
        obj(
            "Turntable",
            [0, 0.05, 0],
            scale=[14, 0.1, 14],
            comps=[mr("Cylinder", mat((0.2, 0.25, 0.35, 1), smoothness=0.8))],
        )
    )
    looks = [((0.98, 0.98, 1, 1), (0.9, 0.12, 0.12, 1), 0.6, 9.0), ((0.95, 0.75, 0.1, 1), (0.1, 0.3, 0.8, 1), 0.5, 8.0)]
    show = []
    for k, (v, (body, stripe, radius, long)) in enumerate(zip(SKYBUSES, looks)):
        stats = "PICK-UP %s   GRIP %s" % (stars(pickup_stars(v["mass"])), stars(grip_stars(v["grip"])))
        card = vehicle_card(v["name"], v["good"], stats, v["price"], at(1, 0, -30, 40, 370, 150),
                            owned=("vehicle1", "Showroom/Bus1") if k == 1 else None)
        show.append(
            obj("Bus%d" % k, [0, 0, 0], [0, 150, 0], children=bus_model(body, stripe, radius, long=long) + [card])
        )
    objs.append(obj("Showroom", [0, 0.1, 0], children=show))
    B = "SelectionManager"
    def b(m): return [bind(B, "BikeSelection", m)]
    objs.append(
        obj(
            B,
            comps=[
                {
                    "type": "BikeSelection",
                    "vehicles": ["Showroom/Bus0", "Showroom/Bus1"],
                    "coinText": "Canvas/CoinBar/Coins",
                    "selection": "Canvas/SelectButton",
                    "buy1": "Canvas/BuyButton",
                    "rewardedVideoPanel": "Canvas/RewardedVideoPanel",
                    "noVideoPanel": "Canvas/NoVideoPanel",
                }
            ],
        )
    )
    objs.append(
        canvas(
            [
                # under the banner the screen shows at the top-left
                label("Title", at(0.5, 1, 0, -140, 900, 80), "CHOOSE YOUR SKYBUS", 46, YELLOW),
                obj(
                    "CoinBar",
                    comps=[at(1, 1, -30, -30, 260, 64), image((0.05, 0.1, 0.2, 0.8), "rounded")],
                    children=[
                        obj("Icon", comps=[at(0, 0.5, 36, 0, 40, 40), image(YELLOW, "circle")]),
                        label("Coins", at(0, 0.5, 150, 0, 160, 60), "0", 34, WHITE, "MiddleLeft"),
                    ],
                ),
                button(
                    "FreeCoins",
                    at(1, 1, -30, -110, 260, TAP),
                    "+ FREE COINS",
                    b("showRewardedVideoPanel"),
                    color=(0.6, 0.3, 0.9, 1),
                    size=24,
                ),
                button("PrevButton", at(0, 0.5, 40, 0, 110, 110), "<", b("Prev"), color=BLUE, size=60),
                button("NextButton", at(1, 0.5, -40, 0, 110, 110), ">", b("Next"), color=BLUE, size=60),
                button("BackButton", at(0, 0, 24, 24, 150, TAP), "BACK", b("Back"), color=GREY, size=26),
                button("SelectButton", at(0.5, 0, 0, 24, 300, TAP), "SELECT", b("Select"), color=GREEN, size=40),
                button(
                    "BuyButton",
                    at(0.5, 0, 0, 24, 300, TAP),
                    "BUY  500",
                    b("Buy1"),
                    color=(0.95, 0.6, 0.1, 1),
                    size=38,
                    active=False,
                ),
                panel(
                    "RewardedVideoPanel",
                    [
                        label("Body", at(0.5, 0.5, 0, 30, 560, 120), "Watch a short video for free coins?", 30, WHITE),
                        button(
                            "WatchButton", at(0.5, 0, -130, 30, 220, TAP), "WATCH", b("showRewardedVideo"), color=GREEN
                        ),
                        button(
                            "CloseButton",
                            at(0.5, 0, 130, 30, 220, TAP),
                            "NO THANKS",
                            b("removeVideoPanel"),
                            color=GREY,
                            size=24,
                        ),
                    ],
                    title="FREE COINS",
                    h=340,
                ),
                panel(
                    "NoVideoPanel",
                    [
                        label("Body", at(0.5, 0.5, 0, 30, 560, 120), "No video right now. Try again later.", 30, WHITE),
                        button("OkButton", at(0.5, 0, 0, 30, 220, TAP), "OK", b("noVideo"), color=BLUE),
                    ],
                    title="SORRY",
                    h=320,
                ),
            ],
            order=2,
        )
    )  # above the vehicle's card: on a small phone the panels' cards reach over it
    return {"objects": objs}


def level_selection():
    objs = backdrop([0, 60, -120], [0, 0, 20], with_bus=False)
    L = "LevelManager"
    btns = []
    for k in range(5):
        x = -360 + k * 180
        btns.append(
            button(
                "Level%d" % (k + 1),
                at(0.5, 0.5, x, 20, 150, 150),
                str(k + 1),
                [bind(L, "LevelSelection", "OnLevelClicked", k + 1)],
                color=(0.15, 0.55, 0.95, 1),
                size=64,
                interactable=(k == 0),
                children=[
                    label(
                        "Cap",
                        at(0.5, 0, 0, 18, 140, 30),
                        ["Downtown", "West Side", "East Side", "Far West", "Far East"][k],
                        18,
                    ),
                    lock_label(k),
                    best_label(),
                ],
            )
        )
    objs.append(
        obj(
            L,
            comps=[
                {"type": "LevelSelection", "LevelsToUnlock": ["Canvas/Levels/Level%d" % (k + 1) for k in range(5)]},
                {"type": "ModeSelection"},
                {
                    "type": "LevelRecords",
                    "track": "rescue",
                    "bestLabels": ["Canvas/Levels/Level%d/Best" % (k + 1) for k in range(5)],
                    "ghostCaption": "Canvas/GhostButton/Label",
                },
            ],
        )
    )
    objs.append(
        canvas(
            [
                obj("Shade", comps=[fill(), image((0.03, 0.06, 0.14, 0.55))]),
                label("Title", at(0.5, 1, 0, -60, 900, 80), "SELECT MISSION", 56, YELLOW),
                obj("Levels", comps=[fill()], children=btns),
                button(
                    "BoardButton",
                    at(1, 1, -30, -30, 220, TAP),
                    "BEST TIMES",
                    [bind(L, "LevelRecords", "ShowCurrentLevelBoard")],
                    color=PURPLE,
                    size=22,
                ),
                ghost_button(at(1, 0, -30, 30, 200, TAP)),
                label("ModeTitle", at(0.5, 0, 0, 190, 600, 40), "QUICK PLAY", 26, (0.8, 0.9, 1, 1)),
                button(
                    "BoxModeButton",
                    at(0.5, 0, -150, 84, 260, TAP),
                    "RESCUE RUN",
                    [bind(L, "ModeSelection", "BoxSelection")],
                    color=GREEN,
                    size=28,
                ),
                button(
                    "CheckModeButton",
                    at(0.5, 0, 150, 84, 260, TAP),
                    "CHECKPOINTS",
                    [bind(L, "ModeSelection", "CheckSelection")],
                    color=(0.95, 0.6, 0.1, 1),
                    size=28,
                ),
                button(
                    "BackButton",
                    at(0, 0, 24, 24, 150, TAP),
                    "BACK",
                    [bind(L, "LevelSelection", "Back")],
                    color=GREY,
                    size=26,
                ),
            ]
        )
    )
    return {"objects": objs}



# ----------------------------------------------------------------------------- alternate flow

def controls_canvas():
    """The on-screen controls (GameManagers.PlayerControl, shown 0.1 s after start) with the
    PlayerControls that switches driving and flying."""
    car, stick = drive_and_fly_buttons()
    pc = "Controls"
    fly = button("FlyButton", fly_at(), "FLY", [bind(pc, "PlayerControls", "FlyButton")], color=BLUE)
    drive = button(
        "CarButton", drive_at(), "DRIVE", [bind(pc, "PlayerControls", "CarCuttonFn")], color=ORANGE, active=False
    )
    o = canvas([car, stick, fly, drive, throttle(active=False)], name=pc, order=2)
    o["active"] = False
    o["components"].append(control_layout(["Canvas/TopBar"]))
    o["components"].append(
        {
            "type": "PlayerControls",
            "flightThrottle": pc + "/Throttle",
            "flyButton": pc + "/FlyButton",
            "CarButton": pc + "/CarButton",
            "CarPanelButtons": pc + "/CarButtons",
            "JoyStick": pc + "/JoyStick",
        }
    )
    return o


def level_hud():
    gm = "LevelManager"
    def g(m, arg=None): return [bind(gm, "GameManagers", m, arg)]
    top = obj("TopBar", comps=[at(1, 1, -16, -16, 100, TAP), image((0, 0, 0, 0))], children=[
        button("PauseButton", fill(), "II", g("Pause"), color=ORANGE)])
    def pbtn(name, caption, m, x, col, w=190, size=26):
        return button(name, at(0.5, 0, x, 24, w, TAP), caption, g(m), color=col, size=size)
    paused = panel(
        "PausePanel",
        [
            label("Sub", at(0.5, 0, 0, 254, 520, 60), "The city can wait a moment.", 28, (0.8, 0.9, 1, 1), bold=False),
            pbtn("ResumeButton", "RESUME", "Pause", -210, GREEN),
            pbtn("RestartButton", "RESTART", "Restart", 0, BLUE),
            pbtn("HomeButton", "MENU", "mainmenu", 210, GREY),
            button("SettingsButton", at(0.5, 0, 0, 136, 240, TAP), "SETTINGS", open_settings(), color=PURPLE, size=24),
        ],
        title="PAUSED",
        h=460,
    )
    done = panel(
        "CompletePanel",
        [
            run_results(at(0.5, 0, 0, 240, 600, 150)),
            label("Sub", at(0.5, 0, 0, 160, 560, 60), "You made it in time!", 34, YELLOW),
            pbtn("NextButton", "LEVELS", "Next", 210, GREEN),
            pbtn("RestartButton", "PLAY AGAIN", "Restart", 0, BLUE, size=22),
            pbtn("HomeButton", "MENU", "mainmenu", -210, GREY),
            button(
                "MoreGames", at(0.5, 1, -140, -92, 260, TAP), "MORE GAMES", g("openOtherGame", 0), color=PURPLE, size=20
            ),
        ] + save_replay(at(0.5, 1, 140, -92, 260, TAP), at(0.5, 0, 0, 391, 600, 24), size=20),
        title="LEVEL COMPLETE",
        card=(0.08, 0.3, 0.16, 0.96),
        h=600,
    )
    failed = panel(
        "FailPanel",
        [
            lost_cause(
                label("Sub", at(0.5, 0.5, 0, 50, 580, 60), "Crashed or out of time. Try again!", 30, WHITE, bold=False)
            ),
            pbtn("RestartButton", "RETRY", "Restart", 110, BLUE),
            pbtn("HomeButton", "LEVELS", "Next", -110, GREY),
        ],
        title="LEVEL FAILED",
        card=(0.35, 0.08, 0.08, 0.96),
    )
    stingers(done, failed)
    best = best_run_label(at(0.5, 1, 0, -232, 420, 34))
    hud = canvas([top, best, paused, done, failed] + settings("Controls"), order=3)
    # the pause and won panels silence the level: their buttons' clicks are still heard
    hud["components"][1]["ignoreListenerVolume"] = True
    return hud


def menu_backdrop(cam_pos, target, car=0):
    objs = backdrop(cam_pos, target, with_bus=False)
    objs.append(obj("HeroCar", [1.5, 0, 6], [0, -30, 0], children=car_model(CARS[car])))
    return objs


def alt_loading():
    objs = menu_backdrop([6, 2.6, -3], [0, 1.2, 8], car=4)
    objs.append(obj("Loader", comps=[{"type": "Loadingscript"}]))
    objs.append(
        canvas(
            [
                obj("Background", comps=[fill(), image((0.06, 0.04, 0.16, 0.55))]),
                label("Title", at(0.5, 0.5, 0, 170, 1000, 110), "SKYBUS RESCUE", 84, YELLOW),
                label("Tagline", at(0.5, 0.5, 0, 95, 900, 50), "City Cars edition", 32, (0.75, 0.9, 1, 1), bold=False),
                obj(
                    "Spinner",
                    comps=[at(0.5, 0.5, 0, -40, 110, 110), image((1, 1, 1, 0.9), "circle"), {"type": "loadingRotator"}],
                    children=[obj("Notch", comps=[at(0.5, 1, 0, -14, 28, 28), image(ORANGE, "circle")])],
                ),
                label("Loading", at(0.5, 0.5, 0, -145, 600, 50), "LOADING...", 34, WHITE),
                loading_bar(),
                label(
                    "Tip",
                    at(0.5, 0, 0, 60, 1000, 40),
                    "Tip: follow the green arrows and keep off the centre-line bollards",
                    24,
                    WHITE,
                    bold=False,
                ),
            ]
        )
    )
    return {"objects": objs}


def alt_mainmenu():
    objs = menu_backdrop([-6, 2.4, -4], [1.5, 1.2, 7], car=0)
    objs.append(
        obj(
            "Music",
            tag="music",
            comps=[
                {
                    "type": "AudioSource",
                    "clip": "music_loop",
                    "loop": True,
                    "playOnAwake": True,
                    "volume": 0.5,
                    "mixGroup": "music",
                },
                {"type": "musicDonotDestroy", "music": "Music"},
            ],
        )
    )
    M = "MenuManager"
    def b(m, arg=None): return [bind(M, "Mainmenu", m, arg)]
    objs.append(
        obj(
            M,
            comps=[
                {
                    "type": "Mainmenu",
                    "Mainpnel": "Canvas/MainPanel",
                    "Settingpanel": "Canvas/SettingPanel",
                    "Exitpanel": "Canvas/ExitPanel",
                    "Privacypanel": "Canvas/PrivacyPanel",
                    "soundon": "Canvas/SettingPanel/Card/SoundOnButton",
                    "soundof": "Canvas/SettingPanel/Card/SoundOffButton",
                    "privacyPolicyUrl": "https://example.com/skybus/privacy",
                    "rateUsUrl": "market://details?id=com.example.skybus",
                    "moreGamesUrl": "market://search?q=pub:Example",
                    "otherGamesUrls": [
                        "market://details?id=com.example.skybus.harbour",
                        "market://details?id=com.example.skybus.mountain",
                    ],
                }
            ],
        )
    )
    main = obj("MainPanel", comps=[fill()], children=[
        label("Title", at(0.5, 1, 0, -90, 1000, 100), "SKYBUS RESCUE", 84, YELLOW),
        label("Tagline", at(0.5, 1, 0, -195, 900, 40), "City Cars: ten runs against the clock", 30, WHITE, bold=False),
        button("PlayButton", at(0, 0.5, 120, 10, 320, 110), "PLAY", b("PlayButton"), color=GREEN, size=52),
        button("SettingsButton", at(0, 0.5, 120, -108, 320, TAP), "SETTINGS", b("Settingbtnfn"), color=BLUE, size=30),
        button("PrivacyButton", at(0, 0, 120, 24, 320, TAP), "PRIVACY", b("PrivacyBtnFn"), color=GREY, size=26),
        # a page cannot close itself: the browser build hides it
        quit_only(button("ExitButton", at(1, 1, -24, -24, 150, TAP), "EXIT", b("Exitbtnfn"), color=RED, size=26)),
        label("OtherTitle", at(1, 0, -190, 130, 340, 30), "MORE FROM US", 20, (0.85, 0.92, 1, 1)),
        button("OtherGame1", at(1, 0, -290, 24, 160, TAP), "HARBOUR", b("openOtherGame", 0), color=PURPLE, size=20),
        button("OtherGame2", at(1, 0, -110, 24, 160, TAP), "MOUNTAIN", b("openOtherGame", 1), color=PURPLE, size=20),
    ])
    C = "Canvas/SettingPanel/Card/"
    # two columns of rows over a foot of four buttons
    rows, comp = settings_rows(C, [("music", (LEFT_COLUMN, 12)), ("effects", (LEFT_COLUMN, -98)),
                                   ("steer", (RIGHT_COLUMN, 122)), ("shadows", (RIGHT_COLUMN, 12)),
                                   ("controls", (RIGHT_COLUMN, -98))])
    comp["type"] = "SettingsPanel"
    controls_card, refs = controls_panel("Canvas/Settings")
    comp.update(refs)
    def foot(name, x, caption, m, col, size=22):
        return button(name, at(0.5, 0, x, 24, 170, TAP), caption, b(m), color=col, size=size)
    settings = panel(
        "SettingPanel",
        [
            label("SoundCap", at(0.5, 0.5, LEFT_COLUMN + 80, 122, 160, 40), "SOUND", 26, WHITE, "MiddleLeft"),
            button(
                "SoundOffButton",
                at(0.5, 0.5, LEFT_COLUMN + 245, 122, 150, TAP),
                "ON",
                b("soundonandoff"),
                color=GREEN,
                size=26,
            ),
            button(
                "SoundOnButton",
                at(0.5, 0.5, LEFT_COLUMN + 245, 122, 150, TAP),
                "OFF",
                b("soundonandoff"),
                color=GREY,
                size=26,
                active=False,
            ),
        ]
        + rows
        + [
            foot("RateButton", -285, "RATE US", "Rateuss", BLUE),
            foot("MoreButton", -95, "MORE GAMES", "Moregamess", BLUE, size=20),
            foot("PolicyButton", 95, "PRIVACY", "PrivacyPolicy", BLUE),
            foot("BackButton", 285, "BACK", "Settingbackbtn", GREY),
        ],
        title="SETTINGS",
        w=1040,
        h=560,
    )
    privacy = panel(
        "PrivacyPanel",
        [
            label(
                "Body",
                at(0.5, 0.5, 0, 30, 560, 180),
                "Your progress stays on this device. Ads may use an advertising id.",
                26,
                WHITE,
                bold=False,
            ),
            button(
                "ReadButton", at(0.5, 0, -130, 30, 220, TAP), "READ POLICY", b("PrivacyPolicy"), color=BLUE, size=24
            ),
            button("OkButton", at(0.5, 0, 130, 30, 220, TAP), "OK", b("PrivacyNoBtnFn"), color=GREEN),
        ],
        title="PRIVACY",
    )
    exitp = panel(
        "ExitPanel",
        [
            label("Body", at(0.5, 0.5, 0, 30, 560, 100), "Leave Skybus Rescue?", 32, WHITE),
            button("YesButton", at(0.5, 0, -130, 30, 220, TAP), "YES", b("exitYes"), color=RED),
            button("NoButton", at(0.5, 0, 130, 30, 220, TAP), "NO", b("NoExitbtnfn"), color=GREEN),
        ],
        title="EXIT",
        h=320,
    )
    objs.append(canvas([main, settings, controls_card, privacy, exitp, obj("Settings", comps=[comp])]))
    return {"objects": objs}


def garage(title="GARAGE"):
    objs = look(sky=(0.2, 0.25, 0.4, 1), horizon=(0.55, 0.6, 0.75, 1), fog=False)
    objs += showroom(
        18,
        14,
        mat((0.12, 0.14, 0.22, 1), base="Brick", textureScale=[12, 3]),
        [0, 2.6, -8.5],
        [0, 0.9, 0],
        stripe=mat(ORANGE, emission=[0.5, 0.3, 0, 1]),
    )
    objs.append(
        obj(
            "Turntable",
            [0, 0.05, 0],
            scale=[8, 0.1, 8],
            comps=[mr("Cylinder", mat((0.2, 0.25, 0.35, 1), smoothness=0.8))],
        )
    )
    for k, x in enumerate((-6, 6)):
        objs.append(
            obj(
                "Lamp%d" % k,
                [x, 5, -2],
                comps=[
                    {"type": "Light", "lightType": "Point", "color": [1, 0.9, 0.75, 1], "intensity": 1.6, "range": 14}
                ],
            )
        )
    show = []
    for k, c in enumerate(CARS):
        stats = "PICK-UP %s   GRIP %s" % (stars(pickup_stars(c["mass"])), stars(grip_stars(c["grip"])))
        card = vehicle_card(
            c["name"],
            c["good"],
            stats,
            "FREE" if k == 0 else "PRICE %d" % PRICES[k],
            at(0, 1, 30, -130, 370, 150),
            owned=("Car%d" % (k + 1), "Showroom/Car%d" % (k + 1)) if k > 0 else None,
        )
        show.append(obj("Car%d" % (k + 1), [0, 0, 0], [0, 150, 0], active=(k == 0), children=car_model(c) + [card]))
    objs.append(obj("Showroom", [0, 0.1, 0], children=show))
    G = "GarageManager"
    def b(m, arg=None): return [bind(G, "Garage", m, arg)]
    objs.append(obj(G, comps=[{"type": "Garage", "Cars": ["Showroom/Car%d" % (k + 1) for k in range(6)],
                               "Carbuy": ["Canvas/Buy%d" % (k + 2) for k in range(5)], "Next1": "Canvas/NextButton",
                               "totalscore": "Canvas/Balance/Value", "notEnough": "Canvas/NotEnough",
                               "otherGamesUrls": ["market://details?id=com.example.skybus.harbour"]}]))
    buys = [button("Buy%d" % (k + 2), at(0.5, 0, 0, 24, 340, TAP), "BUY  %d" % PRICES[k + 1], b("Carbuy%d" % (k + 2)),
                   color=ORANGE, size=36, active=False) for k in range(5)]
    objs.append(canvas([
        label("Title", at(0.5, 1, 0, -55, 900, 80), title, 56, YELLOW),
        obj("Balance", comps=[at(1, 1, -30, -30, 260, 64), image((0.05, 0.1, 0.2, 0.8), "rounded")], children=[
            obj("Icon", comps=[at(0, 0.5, 36, 0, 40, 40), image(YELLOW, "circle")]),
            label("Value", at(0, 0.5, 70, 0, 176, 60), "0", 34, WHITE)]),
        # at the screen's edges: the car fills more of the width the narrower the screen
        button("PrevButton", at(0, 0.5, 40, -30, 100, 100), "<", b("onswitchCarbackfunction"), color=BLUE, size=60),
        button("NextCarButton", at(1, 0.5, -40, -30, 100, 100), ">", b("onswitchCarnextfunction"), color=BLUE, size=60),
        button("BackButton", at(0, 1, 24, -24, 150, TAP), "BACK", b("GarageBackbtnFn"), color=GREY, size=26),
        button("NextButton", at(1, 0, -24, 24, 260, TAP), "DRIVE  >", b("next"), color=GREEN, size=36),
        button("OtherGame", at(0, 0, 24, 24, 200, TAP), "MORE GAMES", b("openOtherGame", 0), color=PURPLE, size=20),
        # over the buy button after a tap the balance cannot pay for
        obj("NotEnough", active=False, comps=[at(0.5, 0, 0, 136, 380, 50), image((0.45, 0.05, 0.05, 0.9), "rounded")],
            children=[label("Text", fill(), "NOT ENOUGH COINS", 26, WHITE)]),
    ] + buys))
    return {"objects": objs}


def alt_level_selection():
    objs = backdrop([0, 60, -120], [0, 0, 20], with_bus=False)
    L = "LevelManager"
    def b(m, arg=None): return [bind(L, "LevelSelections", m, arg)]
    def b_rec(m, arg=None): return [bind(L, "LevelRecords", m, arg)]
    btns = []
    for k in range(10):
        row, col = divmod(k, 5)
        x = -360 + col * 180
        y = 90 - row * 160
        btns.append(
            button(
                "Level%d" % (k + 1),
                at(0.5, 0.5, x, y, 150, 140),
                str(k + 1),
                b("MyLevels", k),
                color=BLUE,
                size=60,
                interactable=(k == 0),
                children=[
                    label("Cap", at(0.5, 0, 0, 14, 146, 30), ALT_LEVELS[k]["title"], 17),
                    lock_label(k),
                    best_label(),
                ],
            )
        )
    objs.append(
        obj(
            L,
            comps=[
                {
                    "type": "LevelSelections",
                    "CareerModeButtons": ["Canvas/Levels/Level%d" % (k + 1) for k in range(10)],
                    "gamePageUrl": "market://details?id=com.example.skybus",
                    "otherGamesUrls": ["market://details?id=com.example.skybus.harbour"],
                },
                {
                    "type": "LevelRecords",
                    "track": "career",
                    "bestLabels": ["Canvas/Levels/Level%d/Best" % (k + 1) for k in range(10)],
                    "ghostCaption": "Canvas/GhostButton/Label",
                },
            ],
        )
    )
    objs.append(
        canvas(
            [
                obj("Shade", comps=[fill(), image((0.03, 0.06, 0.14, 0.55))]),
                label("Title", at(0.5, 1, 0, -60, 900, 80), "CAREER", 56, YELLOW),
                button(
                    "BoardButton",
                    at(0, 0, 24, 24, 220, TAP),
                    "BEST TIMES",
                    b_rec("ShowCurrentLevelBoard"),
                    color=PURPLE,
                    size=20,
                ),
                ghost_button(at(0, 1, 194, -24, 200, TAP)),
                obj("Levels", comps=[fill()], children=btns),
                button("ContinueButton", at(0.5, 0, 0, 24, 320, TAP), "CONTINUE", b("NextLevel"), color=GREEN, size=32),
                button("BackButton", at(0, 1, 24, -24, 150, TAP), "BACK", b("LevelsBAckBtnFn"), color=GREY, size=26),
                button("RateButton", at(1, 1, -24, -24, 150, TAP), "RATE", b("openGamePage"), color=BLUE, size=24),
                button(
                    "OtherGame", at(1, 0, -24, 24, 200, TAP), "MORE GAMES", b("openOtherGame", 0), color=PURPLE, size=20
                ),
            ]
        )
    )
    return {"objects": objs}

STORY = ("The storm took the bridges in one night.\n\n"
         "Half the city is cut off, the hospital is on the far bank, and the ambulances are stuck in traffic.\n\n"
         "The rescue service has one answer left: cars that drive the streets and fly when the roads end.\n\n"
         "Pick yours. The clock is already running.")


def story():
    objs = backdrop([0, 30, -110], [0, 5, 40], with_bus=False)
    fade_clip = {
        "length": 1.5,
        "wrap": "Once",
        "tracks": [{"path": "", "component": "Image", "field": "color.a", "curve": {"linear": [0, 0, 1.5, 1]}}],
        "events": [{"time": 1.5, "method": "SwitchScene"}],
    }
    fade_in = {"length": 1.0, "wrap": "Once",
               "tracks": [{"path": "", "component": "Image", "field": "color.a", "curve": {"linear": [0, 1, 1, 0]}}]}
    clear = {"length": 0.1, "wrap": "Once",
             "tracks": [{"path": "", "component": "Image", "field": "color.a", "curve": {"linear": [0, 0, 0.1, 0]}}]}
    animator = {
        "type": "Animator",
        "controller": {
            "start": "FadeIn",
            "states": [
                {"name": "FadeIn", "clip": fade_in},
                {"name": "Clear", "clip": clear},
                {"name": "FadeOut", "clip": fade_clip},
            ],
            "transitions": [
                {"from": "FadeIn", "to": "Clear", "exitTime": 1},
                {"from": "*", "to": "FadeOut", "trigger": "fadeOut"},
            ],
        },
    }
    objs.append(
        canvas(
            [
                obj("Shade", comps=[fill(), image((0.02, 0.03, 0.08, 0.72))]),
                label("Title", at(0.5, 1, 0, -70, 900, 80), "THE NIGHT OF THE STORM", 48, YELLOW),
                obj(
                    "Story",
                    comps=[
                        at(0.5, 0.5, 0, -40, 900, 400),
                        text(STORY, 30, WHITE, "UpperLeft", bold=False),
                        {"type": "AudioSource", "playOnAwake": False, "volume": 0.35},
                        {"type": "TextScript", "letterPause": 0.02, "sound": "type_click"},
                    ],
                ),
                obj(
                    "Fade",
                    comps=[
                        fill(),
                        image((0, 0, 0, 1)),
                        animator,
                        {"type": "SwitchWarScene", "animator": "Canvas/Fade", "story": "Canvas/Story"},
                    ],
                ),
            ]
        )
    )
    # raycastTarget off: the fade must not swallow taps while clear
    objs[-1]["children"][-1]["components"][1]["raycastTarget"] = False
    return {"objects": objs}
