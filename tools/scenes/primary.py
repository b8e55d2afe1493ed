"""The primary flow: its prefabs, its scenes and its build list.
"""
from . import builders
from .builders import (camera, dump, guide_arrow, look, obj)
from .models import (bus_prefab)
from .city import (city)
from .traffic import (traffic)
from .props import (prop_sounds, props)
from .levels import (LANE, LEVELS, fade_canvas, level)
from .screens import (hud, level_selection, loading, mainmenu, run_recorder, story, vehicle_selection)
from .sounds import (mission_sounds, sounds)


def gameplay():
    objs = look()
    objs.append(
        obj(
            "GameManager",
            comps=[
                {
                    "type": "GameManager",
                    "playerController": "PlayerController",
                    "p_Paused": "Canvas/PausePanel",
                    "p_Completed": "Canvas/CompletePanel",
                    "p_Failed": "Canvas/FailedPanel",
                    "pauseButton": "Canvas/TopBar/PauseButton",
                    "vehicles": ["Vehicles/Bus0", "Vehicles/Bus1"],
                    "timerText": "Canvas/TopBar/Timer",
                    "busTransforms": ["StartPoints/Start%d" % (i + 1) for i in range(5)],
                    "Levels": "Levels",
                    "startIns": "Canvas/StartIns",
                    "flyIns": "Canvas/FlyIns",
                    "busIns": "Canvas/BusIns",
                    "checkModeContent": ["Levels/Level%d/CheckMode" % (i + 1) for i in range(5)],
                    "dropOffContent": ["Levels/Level%d/HospitalStop" % (i + 1) for i in range(5)],
                },
                run_recorder("Canvas/TopBar/Best"),
            ],
        )
    )
    objs.append(obj("CoinSound", comps=[{"type": "AudioSource", "volume": 0.8, "playOnAwake": False}]))
    objs.append(city())
    objs.append(obj("StartPoints", children=[obj("Start%d" % (i + 1), [L["x"] + LANE, 0.45, L["start"]], [0, 0, 0])
                                             for i, L in enumerate(LEVELS)]))
    objs.append({"prefab": "SkybusA", "name": "Bus0", "active": False, "position": [LANE, 0.45, -185],
                 "overrides": {".": {"FlightController": {"throttle": "Canvas/Flight/Throttle"}}}})
    objs[-1] = obj("Vehicles", children=[
        {"prefab": "SkybusA", "name": "Bus0", "active": False, "position": [LANE, 0.45, -185],
         "overrides": {".": {"FlightController": {"throttle": "Canvas/Flight/Throttle"}}}},
        {"prefab": "SkybusB", "name": "Bus1", "active": False, "position": [LANE + 8, 0.45, -185],
         "overrides": {".": {"FlightController": {"throttle": "Canvas/Flight/Throttle"}}}}])
    objs.append(obj("Levels", children=[level(i, L) for i, L in enumerate(LEVELS)]))
    objs.append(traffic())
    objs.append(props())
    objs.append(
        obj(
            "Cameras",
            children=[
                camera(
                    "ChaseCam",
                    [LANE, 5, -195],
                    [12, 0, 0],
                    fov=62,
                    depth=0,
                    tag="MainCamera",
                    comps=[
                        {"type": "RCCCarCamera1", "distance": 15, "height": 6.5, "heightOffset": 2.4},
                        {"type": "AudioListener"},
                    ],
                ),
                camera(
                    "BoardingCam",
                    [LANE + 12, 9, -200],
                    [20, -30, 0],
                    fov=55,
                    depth=1,
                    tag="cam1",
                    comps=[
                        {
                            "type": "RCCCarCamera1",
                            "distance": 16,
                            "height": 8,
                            "heightOffset": 1.0,
                            "useSmoothRotation": False,
                            "rotationDamping": 0.5,
                        }
                    ],
                ),
            ],
        )
    )
    # the guide arrow rides in front of the chase camera (after GameManager in start order)
    objs[-1]["children"][0]["children"] = [guide_arrow([0, -1.7, 6])]
    objs.append(
        obj(
            "PlayerController",
            active=False,
            comps=[
                {
                    "type": "PlayerControls",
                    "flightThrottle": "Canvas/Flight/Throttle",
                    "flyButton": "Canvas/Controls/FlyButton",
                    "CarButton": "Canvas/Controls/CarButton",
                    "CarPanelButtons": "Canvas/Controls/CarButtons",
                    "JoyStick": "Canvas/Controls/JoyStick",
                }
            ],
        )
    )
    objs.append(hud())
    objs.append(fade_canvas())
    return {"objects": objs}


def main():
    builders.content_seed = 1307  # this flow's content, reproducible: each concern draws from its own stream
    dump(
        "resources/SkybusA.json", bus_prefab("SkybusA", (0.98, 0.98, 1, 1), (0.9, 0.12, 0.12, 1), 0.6, 1300, 60000, 1.3)
    )
    dump(
        "resources/SkybusB.json", bus_prefab("SkybusB", (0.95, 0.75, 0.1, 1), (0.1, 0.3, 0.8, 1), 0.5, 950, 45000, 1.6)
    )
    dump("scenes/primary/loading.json", loading())
    dump("scenes/primary/mainmenu.json", mainmenu())
    dump("scenes/primary/vehicle_selection.json", vehicle_selection())
    dump("scenes/primary/level_selection.json", level_selection())
    dump("scenes/primary/scene1.json", gameplay())
    dump("scenes/primary/story.json", story())
    dump("primary.build.json", {"scenes": [
        {"name": "Loading", "file": "scenes/primary/loading.json"},
        {"name": "Mainmenu", "file": "scenes/primary/mainmenu.json"},
        {"name": "VehicleSelection", "file": "scenes/primary/vehicle_selection.json"},
        {"name": "LevelSelection", "file": "scenes/primary/level_selection.json"},
        {"name": "scene1", "file": "scenes/primary/scene1.json"},
        # the story is told once a run, on the way from the main menu's Play to the vehicle
        # selection: build index 5, its target, is the vehicle selection again
        {"name": "StoryVehicleSelection", "file": "scenes/primary/vehicle_selection.json"},
        {"name": "Story", "file": "scenes/primary/story.json"}]})
    sounds()
    mission_sounds()
    prop_sounds()
