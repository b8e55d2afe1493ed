#!/usr/bin/env python3
"""The layer check on a small planted tree: each include form that crosses a layer fails it,
and the includes a layer may make pass."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check_layers.py")

# Files every planted tree has, so that includes have something to resolve to.
TREE = {
    "engine/core/log.h": "",
    "engine/core/time.h": "",
    "vehicle/NewCarController.h": "",
    "level/GameManager.h": "",
    "menus/BikeSelection.h": "",
    "services/AdsIntegration.h": "",
    "shared/progress_keys.h": "",
    "game/register_game.h": "",
    "game/session.h": "",
    "app/options.h": "",
}

#   file planted                  include line                                   crosses a layer
CASES = [
    ("engine/core/log.cpp", "#include <vehicle/NewCarController.h>", True),
    ("engine/core/log.cpp", '#include "vehicle/NewCarController.h"', True),
    ("engine/core/time.cpp", '#include "../../app/options.h"', True),
    ("engine/core/time.cpp", '  #  include   "../../level/GameManager.h" // spaced', True),
    ("engine/core/time.cpp", "#include <app/options.h>", True),
    ("vehicle/NewCarController.cpp", '#include "game/session.h"', True),
    ("vehicle/NewCarController.cpp", '#include "../game/session.h"', True),
    ("tests/level/x_test.cpp", "#include <app/options.h>", True),
    ("tests/level/x_test.cpp", '#include "../../app/options.h"', True),
    ("engine/core/time.cpp", '#include "log.h"', False),
    ("engine/core/time.cpp", '#include "engine/core/log.h"', False),
    ("engine/core/time.cpp", "#include <nlohmann/json.hpp>", False),
    ("engine/core/time.cpp", '#include "imgui.h"', False),
    ("vehicle/NewCarController.cpp", '#include "game/register_game.h"', False),
    ("vehicle/NewCarController.cpp", "#include <engine/core/log.h>", False),
    ("app/main.cpp", '#include "../level/GameManager.h"', False),
    # the game folders' one-way order: shared, services, traffic, vehicle, menus, level
    ("services/AdsIntegration.cpp", '#include "menus/BikeSelection.h"', True),
    ("services/AdsIntegration.cpp", "#include <menus/BikeSelection.h>", True),
    ("menus/MainMenu.cpp", '#include "../level/GameManager.h"', True),
    ("vehicle/PlayerControls.cpp", '#include "level/GameManager.h"', True),
    ("shared/progress_keys.cpp", '#include "services/AdsIntegration.h"', True),
    ("level/GameManager.cpp", '#include "menus/BikeSelection.h"', False),
    ("level/GameManager.cpp", '#include "shared/progress_keys.h"', False),
    ("menus/MainMenu.cpp", '#include "services/AdsIntegration.h"', False),
    ("tests/level/x_test.cpp", '#include "level/GameManager.h"', False),
]


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**TREE, **files}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_each_include_form(self):
        for planted, line, crosses in CASES:
            with self.subTest(file=planted, include=line):
                r = run_check({planted: "// planted\n" + line + "\n"})
                if crosses:
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn(planted + ":2:", r.stderr)
                else:
                    self.assertEqual(r.returncode, 0, r.stderr)

    def test_the_repository_keeps_the_rule(self):
        r = subprocess.run([sys.executable, CHECK, "--root", ROOT], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)


if __name__ == "__main__":
    unittest.main()
