"""The alternate flow: its car prefabs, its scenes and its build list.
"""
from . import builders
from .builders import (camera, dump, guide_arrow, look, obj, trigger)
from .models import (CARS, car_prefab)
from .city import (RIVER, city)
from .traffic import (alt_traffic)
from .levels import (ALT_LEVELS, LANE, START_Z, alt_level)
from .screens import (alt_level_selection, alt_loading, alt_mainmenu, controls_canvas, garage,
    level_hud, run_recorder, story)
from .sounds import (alt_sounds)


def gameplay():
    objs = look()
    objs.append(obj("LevelManager", comps=[{"type": "GameManagers",
        "CompletePanel": "Canvas/CompletePanel", "FailPanel": "Canvas/FailPanel", "PausePanel": "Canvas/PausePanel",
        "Player": ["PlayerBus/Car%d" % (k + 1) for k in range(6)],
        "Levels": ["Levels/Level%d" % (k + 1) for k in range(10)],
        "LevelPosition": ["StartPoints/Start%d" % (k + 1) for k in range(10)],
        "PlayerBus": "PlayerBus", "PlayerControl": "Controls",
        "otherGamesUrls": ["market://details?id=com.example.skybus.harbour"]}, run_recorder()]))
    town = city()
    # The river is a drop: driving (or landing) into it loses the level.
    town["children"].append(trigger("RiverDrop", [0, 1, (RIVER[0] + RIVER[1]) / 2], [520, 4, RIVER[1] - RIVER[0] - 2],
                                    comps=[{"type": "AltLevelCrash"}]))
    objs.append(town)
    levels, starts = [], []
    for i, L in enumerate(ALT_LEVELS):
        lv, pts = alt_level(i, L)
        levels.append(lv)
        starts.append(obj("Start%d" % (i + 1), [pts[0][0], 0.5, pts[0][1]]))
    objs.append(obj("StartPoints", children=starts))
    # Every level starts heading north (+Z): the manager moves PlayerBus and keeps its rotation.
    objs.append(obj("PlayerBus", [LANE, 0.5, START_Z], children=[
        {"prefab": "RescueCar%d" % (k + 1), "name": "Car%d" % (k + 1), "active": False, "position": [0, 0, 0],
         "overrides": {".": {"FlightController": {"throttle": "Controls/Throttle"}}}} for k in range(6)]))
    objs.append(obj("Levels", children=levels))
    objs.append(alt_traffic())
    objs.append(obj("Cameras", children=[
        camera("ChaseCam", [LANE, 5, START_Z - 10], [12, 0, 0], fov=62, tag="MainCamera",
               comps=[{"type": "RCCCarCamera1", "distance": 8, "height": 3.2, "heightOffset": 1.2},
                      {"type": "AudioListener"}])]))
    # the guide arrow rides in front of the chase camera and points at the active level's finish
    objs[-1]["children"][0]["children"] = [guide_arrow([0, -1.3, 5], scale=0.8)]
    objs.append(controls_canvas())
    objs.append(level_hud())
    return {"objects": objs}


def main():
    builders.content_seed = 2214  # this flow's content, reproducible: each concern draws from its own stream
    for k, c in enumerate(CARS):
        dump("resources/RescueCar%d.json" % (k + 1), car_prefab("RescueCar%d" % (k + 1), c))
    dump("scenes/alternate/loading.json", alt_loading())
    dump("scenes/alternate/mainmenu.json", alt_mainmenu())
    dump("scenes/alternate/garage.json", garage())
    dump("scenes/alternate/level_selection.json", alt_level_selection())
    dump("scenes/alternate/scene1.json", gameplay())
    dump("scenes/alternate/story.json", story())
    dump("alternate.build.json", {"scenes": [
        {"name": "Loading", "file": "scenes/alternate/loading.json"},
        {"name": "Mainmenu", "file": "scenes/alternate/mainmenu.json"},
        {"name": "Garage", "file": "scenes/alternate/garage.json"},
        {"name": "LevelSelection", "file": "scenes/alternate/level_selection.json"},
        {"name": "scene1", "file": "scenes/alternate/scene1.json"},
        # the story is told once a run, on the way from the main menu's PLAY to the garage: build
        # index 5, its target, is the garage again
        {"name": "StoryGarage", "file": "scenes/alternate/garage.json"},
        {"name": "Story", "file": "scenes/alternate/story.json"}]})
    alt_sounds()
