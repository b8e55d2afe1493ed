// The player's layout of the level controls on the shipped scenes of both flows: left-handed
// (mirrored) and the button size (100, 125, 150 %), chosen on the settings' controls card, kept
// in the store, applied from the next frame and at the next start, with no control on screen
// over another, over the top bar or a hint, or off the screen, at every size, hand and
// screen shape (desktop shapes and phones at device-pixel ratio 2 to 3), driving and flying.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/touch_control.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "shared/progress_keys.h"

namespace {

using engine::Rect;

constexpr int kLevelScene = 4;

struct Flow {
    const char* name;
    const char* controls; // the HUD's touch controls
    const char* settingsCard;
};
const Flow kFlows[] = {
    {"primary", "Canvas/Controls", "Canvas/SettingsPanel"},
    {"alternate", "Controls", "Canvas/SettingsPanel"},
};

struct Shape {
    const char* name;
    int w, h; // device pixels
};
// desktop windows from 4:3 to 21:9, and phones held sideways (CSS size x device-pixel ratio)
const Shape kShapes[] = {
    {"1280x720", 1280, 720},       {"2400x1080", 2400, 1080},         {"1024x768", 1024, 768},
    {"2560x1080", 2560, 1080},     {"740x360@2", 1480, 720},          {"844x390@3", 2532, 1170},
    {"915x412@2.625", 2402, 1082}, {"tablet 1024x768@2", 2048, 1536},
};

/// A save folder of its own, gone with the test.
struct SaveFolder {
    SaveFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "skybus-controls-XXXXXX").string();
        if (char* p = mkdtemp(tmpl.data())) path = p;
    }
    ~SaveFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

game::SessionOptions options(const char* flow, const std::string& dataDir = {}) {
    game::SessionOptions o;
    o.flow = flow;
    o.assets = SKYBUS_ASSETS_DIR;
    if (dataDir.empty()) o.memoryStore = true;
    else o.dataDir = dataDir;
    return o;
}

/// A level of `flow` running, its controls on screen.
void openLevel(game::Session& s) {
    engine::World& w = s.world();
    w.makeCurrent();
    LevelSelection::Levels = 1;
    LevelSelections::CheckLevelStatus = 1;
    Garage::CarStatus = 1;
    s.start(kLevelScene);
    for (int i = 0; i < 20; ++i) w.step(1 / 60.0f); // the alternate flow shows its controls at 0.1 s
}

engine::GameObject& at(engine::World& w, const std::string& path) {
    engine::GameObject* o = w.findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}

Rect rectOf(engine::World& w, const std::string& path) { return layoutOf(at(w, path)).rect; }

void tap(engine::World& w, const std::string& path) {
    auto* b = at(w, path).GetComponent<engine::Button>();
    ASSERT_TRUE(b && engine::UiSystem::click(*b)) << path;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f && b.min.y < a.max.y - 0.5f;
}

/// Every control (and hint card) the player has on screen now, with its rectangle.
std::vector<std::pair<std::string, Rect>> onScreen(engine::World& w) {
    std::vector<std::pair<std::string, Rect>> out;
    w.service<engine::UiSystem>()->visit(w, [&](const engine::UiSystem::Node& n) {
        const engine::GameObject& o = n.object;
        const bool control = o.GetComponent<engine::Button>() || o.GetComponent<engine::Slider>() ||
                             o.GetComponent<engine::TouchControl>();
        const bool hint = o.name().size() > 3 && o.name().compare(o.name().size() - 3, 3, "Ins") == 0;
        if ((control || hint) && n.layout.rect.size().x > 1) out.emplace_back(o.path(), n.layout.rect);
    });
    return out;
}

struct ControlsLayout : ::testing::TestWithParam<Flow> {
    ~ControlsLayout() override {
        engine::ControlLayout::leftHanded = false;
        engine::ControlLayout::sizePercent = 100;
    }
};

TEST_P(ControlsLayout, ChosenOnTheCardKeptInTheStoreAndAppliedFromTheNextFrame) {
    const Flow& f = GetParam();
    SaveFolder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string gas = std::string(f.controls) + "/CarButtons/Gas";
    const std::string left = std::string(f.controls) + "/CarButtons/Left";
    const std::string right = std::string(f.controls) + "/CarButtons/Right";
    Rect before;
    {
        game::Session s(options(f.name, dir.path));
        openLevel(s);
        engine::World& w = s.world();
        before = rectOf(w, gas);
        ASSERT_GT(before.min.x, 640) << "GAS starts on the right";
        // The player opens the settings, then the controls card, and picks left-handed, 150 %.
        at(w, f.settingsCard).SetActive(true);
        w.step(1 / 60.0f);
        tap(w, f.settingsCard + std::string("/Card/ControlsButton"));
        w.step(1 / 60.0f);
        tap(w, "Canvas/ControlsPanel/Card/LeftHanded");
        tap(w, "Canvas/ControlsPanel/Card/Size150");
        EXPECT_EQ(s.store().GetInt(keys::LeftHanded), 1);
        EXPECT_EQ(s.store().GetInt(keys::ButtonSize), 150);
        EXPECT_TRUE(at(w, "Canvas/ControlsPanel/Card/LeftHanded/Mark").activeSelf());
        EXPECT_TRUE(at(w, "Canvas/ControlsPanel/Card/Size150/Mark").activeSelf());
        EXPECT_FALSE(at(w, "Canvas/ControlsPanel/Card/Size100/Mark").activeSelf());
        w.step(1 / 60.0f);
        const Rect now = rectOf(w, gas);
        EXPECT_LT(now.max.x, 640) << "GAS is on the left from the next frame";
        // As big as chosen where that fits beside everything else on screen, else the largest that does.
        const float grown = at(w, f.controls).GetComponent<engine::ControlLayout>()->appliedScale();
        EXPECT_GE(grown, 1.25f);
        EXPECT_NEAR(now.size().x / before.size().x, grown, 0.05f) << "and grown";
        EXPECT_LT(rectOf(w, left).max.x, rectOf(w, right).min.x) << "the left steer button stays on the left";
        s.store().commit();
    }
    engine::ControlLayout::leftHanded = false; // a new run starts from what the store kept
    engine::ControlLayout::sizePercent = 100;
    {
        game::Session s(options(f.name, dir.path));
        openLevel(s);
        engine::World& w = s.world();
        const Rect kept = rectOf(w, gas);
        EXPECT_LT(kept.max.x, 640) << "left-handed at the next start";
        EXPECT_NEAR(kept.size().x / before.size().x,
                    at(w, f.controls).GetComponent<engine::ControlLayout>()->appliedScale(), 0.05f);
        EXPECT_GE(at(w, f.controls).GetComponent<engine::ControlLayout>()->appliedScale(), 1.25f);
        // Back to the usual layout at 100 %.
        at(w, "Canvas/ControlsPanel").SetActive(true);
        w.step(1 / 60.0f);
        tap(w, "Canvas/ControlsPanel/Card/RightHanded");
        tap(w, "Canvas/ControlsPanel/Card/Size100");
        w.step(1 / 60.0f);
        EXPECT_EQ(rectOf(w, gas), before);
    }
}

TEST_P(ControlsLayout, NoControlCoversAnotherAtAnySizeHandAndShape) {
    const Flow& f = GetParam();
    game::Session s(options(f.name));
    openLevel(s);
    engine::World& w = s.world();
    const std::string c = f.controls;
    struct Mode {
        const char* name;
        std::vector<std::pair<std::string, bool>> shown;
    };
    const std::string throttle = std::string(f.name) == "primary" ? "Canvas/Flight/Throttle" : c + "/Throttle";
    const Mode modes[] = {
        {"steer buttons",
         {{throttle, false},
          {c + "/CarButtons", true},
          {c + "/CarButtons/Left", true},
          {c + "/CarButtons/Right", true},
          {c + "/CarButtons/Wheel", false},
          {c + "/JoyStick", false},
          {c + "/FlyButton", true},
          {c + "/CarButton", false}}},
        {"steering wheel",
         {{c + "/CarButtons/Left", false}, {c + "/CarButtons/Right", false}, {c + "/CarButtons/Wheel", true}}},
        {"tilt", {{c + "/CarButtons/Wheel", false}}},
        {"flying",
         {{c + "/CarButtons", false},
          {c + "/JoyStick", true},
          {c + "/FlyButton", false},
          {c + "/CarButton", true},
          {throttle, true}}},
    };
    auto* layout = at(w, c).GetComponent<engine::ControlLayout>();
    ASSERT_NE(layout, nullptr);
    for (const Shape& shape : kShapes) {
        w.service<engine::Platform>()->setScreenSize(shape.w, shape.h);
        for (const Mode& m : modes) {
            for (const auto& [path, on] : m.shown) at(w, path).SetActive(on);
            for (bool leftHanded : {false, true})
                for (int size : {100, 125, 150}) {
                    SCOPED_TRACE(std::string(shape.name) + ", " + m.name + (leftHanded ? ", left-handed, " : ", ") +
                                 std::to_string(size) + " %");
                    engine::ControlLayout::leftHanded = leftHanded;
                    engine::ControlLayout::sizePercent = size;
                    w.step(1 / 60.0f);
                    w.step(1 / 60.0f);
                    const auto items = onScreen(w);
                    const engine::Vec2 screen = engine::screenSizeOf(w);
                    const Rect bar = rectOf(w, "Canvas/TopBar"); // the time, the coins, the pause button
                    for (size_t i = 0; i < items.size(); ++i) {
                        const Rect& a = items[i].second;
                        EXPECT_TRUE(a.min.x >= -0.5f && a.min.y >= -0.5f && a.max.x <= screen.x + 0.5f &&
                                    a.max.y <= screen.y + 0.5f)
                            << items[i].first << " leaves the screen";
                        for (size_t j = i + 1; j < items.size(); ++j)
                            EXPECT_FALSE(overlap(a, items[j].second)) << items[i].first << " covers " << items[j].first;
                        if (items[i].first.rfind("Canvas/TopBar/", 0) != 0) {
                            EXPECT_FALSE(overlap(a, bar)) << items[i].first << " covers the top bar";
                        }
                    }
                    // A control's caption moves with it (the throttle's, beside it, faces the middle).
                    w.service<engine::UiSystem>()->visit(w, [&](const engine::UiSystem::Node& n) {
                        const std::string path = n.object.path();
                        if (!n.object.GetComponent<engine::Text>() ||
                            (path.rfind(c + "/", 0) != 0 && path.rfind(throttle + "/", 0) != 0))
                            return;
                        const Rect& a = n.layout.rect;
                        EXPECT_TRUE(a.min.x >= -0.5f && a.max.x <= screen.x + 0.5f) << path << " leaves the screen";
                    });
                    EXPECT_EQ(layout->appliedMirror(), leftHanded);
                    EXPECT_GE(layout->appliedScale(), 1.0f);
                    EXPECT_LE(layout->appliedScale(), size / 100.0f + 1e-4f);
                    // Where it fits, the size chosen is the size shown: driving on a screen wider
                    // than 16:9 (every phone) has room for 150 % beside the FLY button.
                    if (std::string(m.name) != "flying" && shape.w * 9 > shape.h * 16) {
                        EXPECT_NEAR(layout->appliedScale(), size / 100.0f, 1e-4f) << "room for the size chosen";
                    }
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, ControlsLayout, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

} // namespace
