"""Screens and HUD: the loading screens, main menus, vehicle and level selections, the garage,
the story, the gameplay HUD with its touch controls and panels. `alt_*` builders are the
alternate flow's.
"""
from .builders import (BLUE, GREEN, GREY, ORANGE, PURPLE, RED, WHITE, YELLOW, at, bind, button,
    camera, canvas, cube, fill, image, label, look, look_at_euler, mat, mr, obj, panel, rect, rng,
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


def run_results():
    """The won panel's results (time, road coins, knocks, stars), counted up by the RunRecorder."""
    return label("Results", at(0.5, 0.5, 0, 130, 600, 150), "", 24, WHITE, bold=False)


def best_run_label(r, align="MiddleCenter"):
    """The time to beat, shown by the RunRecorder for a few seconds as the level starts."""
    return label("Best", r, "", 22, (0.8, 0.9, 1, 1), align)


def run_recorder(best="Canvas/Best"):
    return {"type": "RunRecorder", "results": "Canvas/CompletePanel/Card/Results", "bestAtStart": best}


def best_label():
    """A level button's best time and stars with the chosen vehicle (LevelRecords); empty until won."""
    return label("Best", at(0.5, 1, 0, -16, 146, 26), "", 16, YELLOW)


def ghost_button(r):
    return button("GhostButton", r, "GHOST ON", [bind("LevelManager", "LevelRecords", "ToggleGhosts")], color=GREY, size=22)


def settings_rows(card, rows, host="Canvas/Settings"):
    """The rows of a settings card, top to bottom at the given heights: "music" and "effects"
    (sliders 0..100), "steer" (steer buttons or wheel) and "shadows" (on or off), each choice
    marked under its button. Returns the row objects and the SettingsPanel's references."""
    def b(m): return [bind(host, "SettingsPanel", m)]
    def slider(name, y):
        return obj(name, comps=[at(0.5, 0.5, 105, y, 340, 40), {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100,
                                                               "wholeNumbers": True, "direction": "LeftToRight"}])
    def cap(name, y, caption): return label(name, at(0.5, 0.5, -175, y, 200, 40), caption, 26, WHITE, "MiddleLeft")
    def mark(): return obj("Mark", comps=[at(0.5, 0, 0, -12, 150, 8), image(YELLOW, "rounded")])
    def choice(name, x, y, caption, size):
        return button(name, at(0.5, 0.5, x, y, 160, 56), caption, b(name), color=BLUE, size=size, children=[mark()])
    objs, refs = [], {}
    for row, y in rows:
        if row in ("music", "effects"):
            name = row.capitalize()
            objs += [cap(name + "Cap", y, row.upper()), slider(name + "Slider", y)]
            refs[row + "Slider"] = card + name + "Slider"
        elif row == "steer":
            objs += [cap("SteerCap", y, "STEER"), choice("ButtonsMode", 15, y, "< >", 26), choice("WheelMode", 195, y, "WHEEL", 24)]
            refs.update(buttonsMark=card + "ButtonsMode/Mark", wheelMark=card + "WheelMode/Mark")
        elif row == "shadows":
            objs += [cap("ShadowsCap", y, "SHADOWS"), choice("ShadowsOn", 15, y, "ON", 26), choice("ShadowsOff", 195, y, "OFF", 26)]
            refs.update(shadowsOnMark=card + "ShadowsOn/Mark", shadowsOffMark=card + "ShadowsOff/Mark")
    return objs, refs


def settings(controls=None):
    """The settings panel (music and effects volume, steer buttons or wheel, shadows) and the
    object that runs it. On a level's HUD (`controls`: the path of its touch controls) it also
    switches the steer buttons and the wheel."""
    P = "Canvas/SettingsPanel/Card/"
    rows, comp = settings_rows(P, [("music", 110), ("effects", 50), ("steer", -20), ("shadows", -95)])
    done = button("DoneButton", at(0.5, 0, 0, 30, 220, 64), "OK", [bind("Canvas/SettingsPanel", "GameObject", "SetActive", False)],
                  color=GREEN)
    comp["type"] = "SettingsPanel"
    if controls:
        comp["buttonsControls"] = [controls + "/CarButtons/Left", controls + "/CarButtons/Right"]
        comp["wheelControls"] = [controls + "/CarButtons/Wheel"]
    return [obj("Settings", comps=[comp]), panel("SettingsPanel", rows + [done], title="SETTINGS", w=720, h=480)]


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
    car = obj("CarButtons", comps=[fill()], children=[
        touch("Left", at(0, 0, 40, 40, 150, 150), "Left", "<", size=60),
        touch("Right", at(0, 0, 210, 40, 150, 150), "Right", ">", size=60),
        dict(touch("Wheel", at(0, 0, 40, 40, 320, 150), "SteeringWheel", "< STEER >", kind="Axis", size=26), active=False),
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
        label("Timer", at(0.5, 0.5, 50, 0, 140, 60), "0:00", 40, YELLOW),
        obj("CoinIcon", comps=[at(0, 0.5, 40, 0, 44, 44), image(YELLOW, "circle")]),
        obj("Coins", comps=[at(0, 0.5, 150, 0, 170, 60), text("0", 30, WHITE, "MiddleLeft"), {"type": "CoinCounter"}]),
        button("PauseButton", at(1, 0.5, -20, 0, 64, 56), "II", cc("pause"), color=(0.95, 0.6, 0.1, 1)),
        best_run_label(at(1, 0.5, -110, 0, 300, 40), "MiddleRight"),
    ])
    car, stick = drive_and_fly_buttons()
    controls = obj("Controls", comps=[fill()], children=[
        car, stick,
        button("FlyButton", at(1, 0.5, -40, 110, 150, 90), "FLY", [bind("PlayerController", "PlayerControls", "FlyButton")],
               color=(0.15, 0.55, 0.95, 1), active=False),
        button("CarButton", at(1, 0.5, -40, 110, 150, 90), "DRIVE", [bind("PlayerController", "PlayerControls", "CarCuttonFn")],
               color=(0.95, 0.6, 0.1, 1), active=False),
    ])
    flight = obj("Flight", comps=[fill()], children=[
        obj("Throttle", comps=[at(0.5, 0, 0, 190, 420, 36), {"type": "Slider", "minValue": 500, "maxValue": 1500, "value": 500,
                                                               "direction": "LeftToRight"}],
            children=[label("Label", at(0.5, 1, 0, 40, 300, 30), "THROTTLE", 22)]),
    ])
    def ins(name, msg, active=False, row=0, width=760):
        return obj(name, active=active, comps=[at(0.5, 1, 0, -130 - 92 * row, width, 80), image((0.05, 0.1, 0.2, 0.75), "rounded")],
                   children=[label("Text", fill(), msg, 28, WHITE)])
    # the landing hint comes up as the nurses board, with the take-off hint: it takes the row below,
    # short enough to keep clear of the FLY / DRIVE button at 4:3
    instr = [ins("StartIns", "Follow the arrow: pick up the doctors at the blue stop"),
             ins("FlyIns", "Patient aboard! Tap FLY (F) and follow the arrow"),
             ins("BusIns", "Tap DRIVE (C) to land and drive again", row=1, width=620)]
    def pbtn(name, caption, arg, x, col):
        return button(name, at(0.5, 0, x, 50, 170, 70), caption, cc(arg), color=col)
    paused = panel("PausePanel", [label("Sub", at(0.5, 0.5, 0, 40, 500, 60), "Take a breath.", 30, (0.8, 0.9, 1, 1), bold=False),
                                  pbtn("ResumeButton", "RESUME", "resume", 190, GREEN), pbtn("RestartButton", "RESTART", "restart", 0, BLUE),
                                  pbtn("HomeButton", "HOME", "home", -190, GREY),
                                  button("SettingsButton", at(0.5, 0.5, 0, -35, 240, 56), "SETTINGS", open_settings(), color=PURPLE, size=24)],
                   title="PAUSED")
    done = panel("CompletePanel", [run_results(),
                                   won_reward(label("Sub", at(0.5, 0.5, 0, 20, 560, 60), "Patient delivered  +250 coins", 32, YELLOW)),
                                   pbtn("NextButton", "NEXT", "next", 190, GREEN), pbtn("RestartButton", "REPLAY", "restart", 0, BLUE),
                                   pbtn("HomeButton", "HOME", "home", -190, GREY),
                                   button("ScoreButton", at(0.5, 0.5, 0, -55, 300, 56), "POST SCORE",
                                          [bind("Canvas/Leaderboard", "LeaderboardManager", "OnAddScoreToLeaderBorad"),
                                           bind("Canvas/Leaderboard", "LeaderboardManager", "OnShowLeaderBoard")],
                                          color=PURPLE, size=24)],
                 title="LEVEL COMPLETE", card=(0.08, 0.3, 0.16, 0.96), h=600)
    failed = panel("FailedPanel", [lost_cause(label("Sub", at(0.5, 0.5, 0, 40, 560, 60), "The patient needs you. Try again!", 30, WHITE, bold=False)),
                                   pbtn("RestartButton", "RETRY", "restart", 100, BLUE), pbtn("HomeButton", "HOME", "home", -100, GREY)],
                   title="LEVEL FAILED", card=(0.35, 0.08, 0.08, 0.96))
    stingers(done, failed)
    return canvas([top, controls, flight] + instr + [paused, done, failed, leaderboard_object()] + settings("Canvas/Controls"))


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
        leaderboard_manager()]))
    objs.append(canvas([
        obj("Background", comps=[fill(), image((0.04, 0.08, 0.18, 0.55))]),
        label("Title", at(0.5, 0.5, 0, 130, 1000, 110), "SKYBUS RESCUE", 84, YELLOW),
        label("Tagline", at(0.5, 0.5, 0, 60, 900, 50), "Drive. Fly. Deliver.", 32, WHITE, bold=False),
        obj("Spinner", comps=[at(0.5, 0.5, 0, -60, 110, 110), image((1, 1, 1, 0.9), "circle"), {"type": "loadingRotator"}],
            children=[obj("Notch", comps=[at(0.5, 1, 0, -14, 28, 28), image((0.15, 0.55, 0.95, 1), "circle")])]),
        label("Loading", at(0.5, 0.5, 0, -145, 600, 50), "LOADING...", 34, WHITE),
        loading_bar(),
    ]))
    return {"objects": objs}


def mainmenu():
    objs = backdrop([-9, 4, -8], [2, 3, 18])
    objs.append(obj("Music", tag="music", comps=[{"type": "AudioSource", "clip": "music_loop", "loop": True, "playOnAwake": True,
                                                  "volume": 0.55, "mixGroup": "music"}, {"type": "musicDonotDestroy", "music": "Music"}]))
    M = "MenuManager"
    def b(method): return [bind(M, "MainMenu", method)]
    objs.append(obj(M, comps=[{"type": "MainMenu", "p_PrivacyPolicy": "Canvas/PrivacyPanel", "p_Exit": "Canvas/ExitPanel",
                               "b_Mute": "Canvas/MuteButton", "b_Unmute": "Canvas/UnmuteButton",
                               "privacyPolicyUrl": "https://example.com/skybus/privacy",
                               "rateUsUrl": "market://details?id=com.example.skybus",
                               "moreGamesUrl": "market://search?q=pub:Example"}]))
    objs.append(leaderboard_object())
    objs.append(canvas([
        label("Title", at(0.5, 1, 140, -100, 800, 100), "SKYBUS RESCUE", 80, YELLOW),
        label("Tagline", at(0.5, 1, 140, -200, 800, 40), "The city's flying ambulance", 30, WHITE, bold=False),
        button("PlayButton", at(0.5, 0.5, 0, -20, 320, 110), "PLAY", b("Play"), color=GREEN, size=52),
        button("LeaderboardButton", at(0.5, 0.5, 0, -125, 280, 60), "LEADERBOARD",
               [bind("Leaderboard", "LeaderboardManager", "OnShowLeaderBoard")], color=PURPLE, size=24),
        button("RateButton", at(0.5, 0, -330, 50, 200, 70), "RATE US", b("rateUs"), color=BLUE, size=26),
        button("MoreButton", at(0.5, 0, -110, 50, 200, 70), "MORE GAMES", b("moreGames"), color=BLUE, size=24),
        button("PrivacyButton", at(0.5, 0, 110, 50, 200, 70), "PRIVACY", b("p_privacy"), color=BLUE, size=26),
        button("ExitButton", at(0.5, 0, 330, 50, 200, 70), "EXIT", b("Exit"), color=RED, size=26),
        button("MuteButton", at(1, 1, -30, -30, 110, 70), "SOUND OFF", b("Unmute"), color=GREY, size=18),
        button("UnmuteButton", at(1, 1, -30, -30, 110, 70), "SOUND ON", b("Mute"), color=GREEN, size=18),
        button("SettingsButton", at(1, 1, -160, -30, 150, 70), "SETTINGS", open_settings(), color=PURPLE, size=20),
        panel("PrivacyPanel", [label("Body", at(0.5, 0.5, 0, 30, 560, 180),
                                     "We store your progress on this device only. Ads may use an advertising id.", 26, WHITE, bold=False),
                               button("ReadButton", at(0.5, 0, -130, 40, 220, 70), "READ POLICY", b("privacyLink"), color=BLUE, size=24),
                               button("OkButton", at(0.5, 0, 130, 40, 220, 70), "OK", b("ok"), color=GREEN)], title="PRIVACY"),
        panel("ExitPanel", [label("Body", at(0.5, 0.5, 0, 30, 560, 100), "Leave Skybus Rescue?", 32, WHITE),
                            button("YesButton", at(0.5, 0, -130, 40, 220, 70), "YES", b("yesExit"), color=RED),
                            button("NoButton", at(0.5, 0, 130, 40, 220, 70), "NO", b("noExit"), color=GREEN)], title="EXIT", h=320),
    ] + settings()))
    return {"objects": objs}


def vehicle_selection():
    objs = look()
    objs += showroom(24, 20, mat((0.1, 0.16, 0.3, 1), base="Building", textureScale=[10, 3]), [0, 4.5, -15], [0, 1.8, 0])
    objs.append(obj("Turntable", [0, 0.05, 0], scale=[14, 0.1, 14], comps=[mr("Cylinder", mat((0.2, 0.25, 0.35, 1), smoothness=0.8))]))
    looks = [((0.98, 0.98, 1, 1), (0.9, 0.12, 0.12, 1), 0.6, 9.0), ((0.95, 0.75, 0.1, 1), (0.1, 0.3, 0.8, 1), 0.5, 8.0)]
    show = []
    for k, (v, (body, stripe, radius, long)) in enumerate(zip(SKYBUSES, looks)):
        stats = "PICK-UP %s   GRIP %s" % (stars(pickup_stars(v["mass"])), stars(grip_stars(v["grip"])))
        card = vehicle_card(v["name"], v["good"], stats, v["price"], at(1, 0, -30, 40, 370, 150),
                            owned=("vehicle1", "Showroom/Bus1") if k == 1 else None)
        show.append(obj("Bus%d" % k, [0, 0, 0], [0, 150, 0], children=bus_model(body, stripe, radius, long=long) + [card]))
    objs.append(obj("Showroom", [0, 0.1, 0], children=show))
    B = "SelectionManager"
    def b(m): return [bind(B, "BikeSelection", m)]
    objs.append(obj(B, comps=[{"type": "BikeSelection", "vehicles": ["Showroom/Bus0", "Showroom/Bus1"],
                               "coinText": "Canvas/CoinBar/Coins", "selection": "Canvas/SelectButton", "buy1": "Canvas/BuyButton",
                               "rewardedVideoPanel": "Canvas/RewardedVideoPanel", "noVideoPanel": "Canvas/NoVideoPanel"}]))
    objs.append(canvas([
        label("Title", at(0.5, 1, 0, -60, 900, 80), "CHOOSE YOUR SKYBUS", 46, YELLOW),
        obj("CoinBar", comps=[at(1, 1, -30, -30, 260, 64), image((0.05, 0.1, 0.2, 0.8), "rounded")], children=[
            obj("Icon", comps=[at(0, 0.5, 36, 0, 40, 40), image(YELLOW, "circle")]),
            label("Coins", at(0, 0.5, 150, 0, 160, 60), "0", 34, WHITE, "MiddleLeft")]),
        button("FreeCoins", at(1, 1, -30, -130, 260, 60), "+ FREE COINS", b("showRewardedVideoPanel"), color=(0.6, 0.3, 0.9, 1), size=24),
        button("PrevButton", at(0, 0.5, 40, 0, 110, 110), "<", b("Prev"), color=BLUE, size=60),
        button("NextButton", at(1, 0.5, -40, 0, 110, 110), ">", b("Next"), color=BLUE, size=60),
        button("BackButton", at(0, 0, 30, 40, 150, 64), "BACK", b("Back"), color=GREY, size=26),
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
                           children=[label("Cap", at(0.5, 0, 0, 18, 140, 30), ["Downtown", "West Side", "East Side", "Far West", "Far East"][k], 18),
                                     lock_label(k), best_label()]))
    objs.append(obj(L, comps=[{"type": "LevelSelection", "LevelsToUnlock": ["Canvas/Levels/Level%d" % (k + 1) for k in range(5)]},
                              {"type": "ModeSelection"},
                              {"type": "LevelRecords", "track": "rescue",
                               "bestLabels": ["Canvas/Levels/Level%d/Best" % (k + 1) for k in range(5)],
                               "ghostCaption": "Canvas/GhostButton/Label"}]))
    objs.append(canvas([
        obj("Shade", comps=[fill(), image((0.03, 0.06, 0.14, 0.55))]),
        label("Title", at(0.5, 1, 0, -60, 900, 80), "SELECT MISSION", 56, YELLOW),
        obj("Levels", comps=[fill()], children=btns),
        button("BoardButton", at(1, 1, -30, -30, 220, 64), "BEST TIMES", [bind(L, "LevelRecords", "ShowCurrentLevelBoard")],
               color=PURPLE, size=22),
        ghost_button(at(1, 0, -30, 30, 200, 64)),
        label("ModeTitle", at(0.5, 0, 0, 190, 600, 40), "QUICK PLAY", 26, (0.8, 0.9, 1, 1)),
        button("BoxModeButton", at(0.5, 0, -150, 100, 260, 80), "RESCUE RUN", [bind(L, "ModeSelection", "BoxSelection")], color=GREEN, size=28),
        button("CheckModeButton", at(0.5, 0, 150, 100, 260, 80), "CHECKPOINTS", [bind(L, "ModeSelection", "CheckSelection")], color=(0.95, 0.6, 0.1, 1), size=28),
        button("BackButton", at(0, 0, 30, 30, 150, 64), "BACK", [bind(L, "LevelSelection", "Back")], color=GREY, size=26),
    ]))
    return {"objects": objs}



# ----------------------------------------------------------------------------- alternate flow

def controls_canvas():
    """The on-screen controls (GameManagers.PlayerControl, shown 0.1 s after start) with the
    PlayerControls that switches driving and flying."""
    car, stick = drive_and_fly_buttons()
    pc = "Controls"
    fly = button("FlyButton", at(1, 0.5, -40, 110, 150, 90), "FLY", [bind(pc, "PlayerControls", "FlyButton")], color=BLUE)
    drive = button("CarButton", at(1, 0.5, -40, 110, 150, 90), "DRIVE", [bind(pc, "PlayerControls", "CarCuttonFn")], color=ORANGE, active=False)
    throttle = obj("Throttle", active=False, comps=[at(0.5, 0, 0, 190, 420, 36), {"type": "Slider", "minValue": 500, "maxValue": 1500,
                                                                                  "value": 500, "direction": "LeftToRight"}],
                   children=[label("Label", at(0.5, 1, 0, 40, 300, 30), "THROTTLE", 22)])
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
                                  pbtn("HomeButton", "MENU", "mainmenu", 210, GREY),
                                  button("SettingsButton", at(0.5, 0.5, 0, -25, 240, 56), "SETTINGS", open_settings(), color=PURPLE, size=24)],
                   title="PAUSED")
    done = panel("CompletePanel", [run_results(), label("Sub", at(0.5, 0.5, 0, 10, 560, 60), "You made it in time!", 34, YELLOW),
                                   pbtn("NextButton", "LEVELS", "Next", 210, GREEN), pbtn("RestartButton", "REPLAY", "Restart", 0, BLUE),
                                   pbtn("HomeButton", "MENU", "mainmenu", -210, GREY),
                                   button("MoreGames", at(0.5, 0.5, 0, -60, 260, 48), "MORE GAMES", g("openOtherGame", 0), color=PURPLE, size=20)],
                  title="LEVEL COMPLETE", card=(0.08, 0.3, 0.16, 0.96), h=600)
    failed = panel("FailPanel", [lost_cause(label("Sub", at(0.5, 0.5, 0, 50, 580, 60), "Crashed or out of time. Try again!", 30, WHITE, bold=False)),
                                 pbtn("RestartButton", "RETRY", "Restart", 110, BLUE), pbtn("HomeButton", "LEVELS", "Next", -110, GREY)],
                   title="LEVEL FAILED", card=(0.35, 0.08, 0.08, 0.96))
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
    objs.append(canvas([
        obj("Background", comps=[fill(), image((0.06, 0.04, 0.16, 0.55))]),
        label("Title", at(0.5, 0.5, 0, 170, 1000, 110), "SKYBUS RESCUE", 84, YELLOW),
        label("Tagline", at(0.5, 0.5, 0, 95, 900, 50), "City Cars edition", 32, (0.75, 0.9, 1, 1), bold=False),
        obj("Spinner", comps=[at(0.5, 0.5, 0, -40, 110, 110), image((1, 1, 1, 0.9), "circle"), {"type": "loadingRotator"}],
            children=[obj("Notch", comps=[at(0.5, 1, 0, -14, 28, 28), image(ORANGE, "circle")])]),
        label("Loading", at(0.5, 0.5, 0, -145, 600, 50), "LOADING...", 34, WHITE),
        loading_bar(),
        label("Tip", at(0.5, 0, 0, 60, 1000, 40), "Tip: follow the green arrows and keep off the centre-line bollards", 24, WHITE, bold=False),
    ]))
    return {"objects": objs}


def alt_mainmenu():
    objs = menu_backdrop([-6, 2.4, -4], [1.5, 1.2, 7], car=0)
    objs.append(obj("Music", tag="music", comps=[{"type": "AudioSource", "clip": "music_loop", "loop": True, "playOnAwake": True,
                                                  "volume": 0.5, "mixGroup": "music"}, {"type": "musicDonotDestroy", "music": "Music"}]))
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
        label("Title", at(0.5, 1, 0, -90, 1000, 100), "SKYBUS RESCUE", 84, YELLOW),
        label("Tagline", at(0.5, 1, 0, -195, 900, 40), "City Cars: ten runs against the clock", 30, WHITE, bold=False),
        button("PlayButton", at(0, 0.5, 120, 40, 320, 110), "PLAY", b("PlayButton"), color=GREEN, size=52),
        button("SettingsButton", at(0, 0.5, 120, -80, 320, 80), "SETTINGS", b("Settingbtnfn"), color=BLUE, size=30),
        button("PrivacyButton", at(0, 0.5, 120, -175, 320, 70), "PRIVACY", b("PrivacyBtnFn"), color=GREY, size=26),
        button("ExitButton", at(1, 1, -30, -30, 150, 64), "EXIT", b("Exitbtnfn"), color=RED, size=26),
        label("OtherTitle", at(1, 0, -190, 170, 340, 30), "MORE FROM US", 20, (0.85, 0.92, 1, 1)),
        button("OtherGame1", at(1, 0, -280, 90, 160, 70), "HARBOUR", b("openOtherGame", 0), color=PURPLE, size=20),
        button("OtherGame2", at(1, 0, -100, 90, 160, 70), "MOUNTAIN", b("openOtherGame", 1), color=PURPLE, size=20),
    ])
    C = "Canvas/SettingPanel/Card/"
    rows, comp = settings_rows(C, [("music", 80), ("effects", 25), ("steer", -30), ("shadows", -100)])
    comp["type"] = "SettingsPanel"
    def foot(name, x, caption, m, col, size=22):
        return button(name, at(0.5, 0, x, 25, 170, 60), caption, b(m), color=col, size=size)
    settings = panel("SettingPanel", [
        label("SoundCap", at(0.5, 0.5, -175, 135, 200, 40), "SOUND", 26, WHITE, "MiddleLeft"),
        button("SoundOffButton", at(0.5, 0.5, 15, 135, 160, 56), "ON", b("soundonandoff"), color=GREEN, size=26),
        button("SoundOnButton", at(0.5, 0.5, 15, 135, 160, 56), "OFF", b("soundonandoff"), color=GREY, size=26, active=False)]
        + rows + [
        foot("RateButton", -285, "RATE US", "Rateuss", BLUE),
        foot("MoreButton", -95, "MORE GAMES", "Moregamess", BLUE, size=20),
        foot("PolicyButton", 95, "PRIVACY", "PrivacyPolicy", BLUE),
        foot("BackButton", 285, "BACK", "Settingbackbtn", GREY)], title="SETTINGS", w=780, h=540)
    privacy = panel("PrivacyPanel", [
        label("Body", at(0.5, 0.5, 0, 30, 560, 180), "Your progress stays on this device. Ads may use an advertising id.", 26, WHITE, bold=False),
        button("ReadButton", at(0.5, 0, -130, 40, 220, 70), "READ POLICY", b("PrivacyPolicy"), color=BLUE, size=24),
        button("OkButton", at(0.5, 0, 130, 40, 220, 70), "OK", b("PrivacyNoBtnFn"), color=GREEN)], title="PRIVACY")
    exitp = panel("ExitPanel", [label("Body", at(0.5, 0.5, 0, 30, 560, 100), "Leave Skybus Rescue?", 32, WHITE),
                                button("YesButton", at(0.5, 0, -130, 40, 220, 70), "YES", b("exitYes"), color=RED),
                                button("NoButton", at(0.5, 0, 130, 40, 220, 70), "NO", b("NoExitbtnfn"), color=GREEN)], title="EXIT", h=320)
    objs.append(canvas([main, settings, privacy, exitp, obj("Settings", comps=[comp])]))
    return {"objects": objs}


def garage(title="GARAGE"):
    objs = look(sky=(0.2, 0.25, 0.4, 1), horizon=(0.55, 0.6, 0.75, 1), fog=False)
    objs += showroom(18, 14, mat((0.12, 0.14, 0.22, 1), base="Brick", textureScale=[12, 3]), [0, 2.6, -8.5], [0, 0.9, 0],
                     stripe=mat(ORANGE, emission=[0.5, 0.3, 0, 1]))
    objs.append(obj("Turntable", [0, 0.05, 0], scale=[8, 0.1, 8], comps=[mr("Cylinder", mat((0.2, 0.25, 0.35, 1), smoothness=0.8))]))
    for k, x in enumerate((-6, 6)):
        objs.append(obj("Lamp%d" % k, [x, 5, -2], comps=[{"type": "Light", "lightType": "Point", "color": [1, 0.9, 0.75, 1],
                                                          "intensity": 1.6, "range": 14}]))
    show = []
    for k, c in enumerate(CARS):
        stats = "PICK-UP %s   GRIP %s" % (stars(pickup_stars(c["mass"])), stars(grip_stars(c["grip"])))
        card = vehicle_card(c["name"], c["good"], stats, "FREE" if k == 0 else "PRICE %d" % PRICES[k], at(0, 1, 30, -110, 370, 150),
                            owned=("Car%d" % (k + 1), "Showroom/Car%d" % (k + 1)) if k > 0 else None)
        show.append(obj("Car%d" % (k + 1), [0, 0, 0], [0, 150, 0], active=(k == 0), children=car_model(c) + [card]))
    objs.append(obj("Showroom", [0, 0.1, 0], children=show))
    G = "GarageManager"
    def b(m, arg=None): return [bind(G, "Garage", m, arg)]
    objs.append(obj(G, comps=[{"type": "Garage", "Cars": ["Showroom/Car%d" % (k + 1) for k in range(6)],
                               "Carbuy": ["Canvas/Buy%d" % (k + 2) for k in range(5)], "Next1": "Canvas/NextButton",
                               "totalscore": "Canvas/Balance/Value", "notEnough": "Canvas/NotEnough",
                               "otherGamesUrls": ["market://details?id=com.example.skybus.harbour"]}]))
    buys = [button("Buy%d" % (k + 2), at(0.5, 0, 0, 50, 340, 90), "BUY  %d" % PRICES[k + 1], b("Carbuy%d" % (k + 2)),
                   color=ORANGE, size=36, active=False) for k in range(5)]
    objs.append(canvas([
        label("Title", at(0.5, 1, 0, -55, 900, 80), title, 56, YELLOW),
        obj("Balance", comps=[at(1, 1, -30, -30, 260, 64), image((0.05, 0.1, 0.2, 0.8), "rounded")], children=[
            obj("Icon", comps=[at(0, 0.5, 36, 0, 40, 40), image(YELLOW, "circle")]),
            label("Value", at(0, 0.5, 70, 0, 176, 60), "0", 34, WHITE)]),
        # at the screen's edges: the car fills more of the width the narrower the screen
        button("PrevButton", at(0, 0.5, 40, 0, 100, 100), "<", b("onswitchCarbackfunction"), color=BLUE, size=60),
        button("NextCarButton", at(1, 0.5, -40, 0, 100, 100), ">", b("onswitchCarnextfunction"), color=BLUE, size=60),
        button("BackButton", at(0, 1, 30, -30, 150, 64), "BACK", b("GarageBackbtnFn"), color=GREY, size=26),
        button("NextButton", at(1, 0, -40, 50, 260, 90), "DRIVE  >", b("next"), color=GREEN, size=36),
        button("OtherGame", at(0, 0, 30, 40, 200, 56), "MORE GAMES", b("openOtherGame", 0), color=PURPLE, size=20),
        # over the buy button after a tap the balance cannot pay for
        obj("NotEnough", active=False, comps=[at(0.5, 0, 0, 160, 380, 50), image((0.45, 0.05, 0.05, 0.9), "rounded")],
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
        y = 80 - row * 190
        btns.append(button("Level%d" % (k + 1), at(0.5, 0.5, x, y, 150, 150), str(k + 1), b("MyLevels", k),
                           color=BLUE, size=64, interactable=(k == 0),
                           children=[label("Cap", at(0.5, 0, 0, 18, 146, 30), ALT_LEVELS[k]["title"], 17), lock_label(k),
                                     best_label()]))
    objs.append(obj(L, comps=[{"type": "LevelSelections", "CareerModeButtons": ["Canvas/Levels/Level%d" % (k + 1) for k in range(10)],
                               "gamePageUrl": "market://details?id=com.example.skybus",
                               "otherGamesUrls": ["market://details?id=com.example.skybus.harbour"]},
                              {"type": "LevelRecords", "track": "career",
                               "bestLabels": ["Canvas/Levels/Level%d/Best" % (k + 1) for k in range(10)],
                               "ghostCaption": "Canvas/GhostButton/Label"}]))
    objs.append(canvas([
        obj("Shade", comps=[fill(), image((0.03, 0.06, 0.14, 0.55))]),
        label("Title", at(0.5, 1, 0, -60, 900, 80), "CAREER", 56, YELLOW),
        button("BoardButton", at(0, 0, 30, 45, 220, 56), "BEST TIMES", b_rec("ShowCurrentLevelBoard"), color=PURPLE, size=20),
        ghost_button(at(1, 1, -30, -110, 200, 56)),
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
    objs = backdrop([0, 30, -110], [0, 5, 40], with_bus=False)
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
        obj("Story", comps=[at(0.5, 0.5, 0, -40, 900, 400), text(STORY, 30, WHITE, "UpperLeft", bold=False),
                            {"type": "AudioSource", "playOnAwake": False, "volume": 0.35},
                            {"type": "TextScript", "letterPause": 0.02, "sound": "type_click"}]),
        obj("Fade", comps=[fill(), image((0, 0, 0, 1)), animator, {"type": "SwitchWarScene", "animator": "Canvas/Fade", "story": "Canvas/Story"}]),
    ]))
    # raycastTarget off: the fade must not swallow taps while clear
    objs[-1]["children"][-1]["components"][1]["raycastTarget"] = False
    return {"objects": objs}
