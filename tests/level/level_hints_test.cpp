// Level 1's hints as a player meets them on the shipped scene: each comes up when the button it
// names is on screen, keeps clear of the bus, leaves once its job is done, and names the control
// of the device in use (touch, keys, a controller), at the frame times of real play.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/fx/camera.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "level/GameManager.h"
#include "menus/LevelSelection.h"
#include "menus/ModeSelection.h"
#include "tests/common/test_context.h"

namespace {

using engine::InputDevice;

constexpr int kLevelScene = 4;

game::SessionOptions options() { return test::headlessOptions(); }

struct Play {
    const char* name;
    float frame;
    int width, height;
};
// frame time and screen shape of a run
const Play kPlays[] = {
    {"60fps_16x9", 1 / 60.0f, 1280, 720},
    {"30fps_20x9", 1 / 30.0f, 2400, 1080},
    {"irregular_4x3", 0.0f, 1024, 768}, // 0: frames of 1/60, 1/30 and 1/20 s in turn
};

class LevelHints : public ::testing::TestWithParam<Play> {
protected:
    LevelHints() : session(options()), world(session.world()) {
        ModeSelection::boxSelect = ModeSelection::checkSelect = false;
        world.makeCurrent();
        world.service<engine::Platform>()->setScreenSize(GetParam().width, GetParam().height);
        world.service<engine::Input>()->setDevice(InputDevice::Touch);
        LevelSelection::Levels = 1;
        world.loadScene(kLevelScene);
        step();
    }

    void step() {
        static const float pattern[] = {1 / 60.0f, 1 / 30.0f, 1 / 20.0f};
        const float f = GetParam().frame > 0 ? GetParam().frame : pattern[frames_++ % 3];
        world.step(f);
        seconds_ += f;
    }
    /// Runs until `until` holds or `limit` seconds pass; every frame, the hints on screen must
    /// keep clear of the bus.
    template <class Until>
    bool runUntil(double limit, Until until) {
        for (double t = 0; t < limit; t += 1 / 60.0) {
            if (until()) return true;
            step();
            checkClearOfBus();
        }
        return until();
    }
    void run(double seconds) {
        const double end = seconds_ + seconds;
        while (seconds_ < end) {
            step();
            checkClearOfBus();
        }
    }

    engine::GameObject& obj(const std::string& path) {
        engine::GameObject* o = world.findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    /// A hint as the player sees it: its card drawn, with its words.
    bool seen(const std::string& path) {
        engine::GameObject& h = obj(path);
        const auto* image = h.GetComponent<engine::Image>();
        engine::GameObject* text = world.findPath(path + "/Text");
        return h.activeInHierarchy() && image && image->enabled() && text && text->activeInHierarchy();
    }
    std::string words(const std::string& path) { return obj(path + "/Text").GetComponent<engine::Text>()->text; }
    std::vector<std::string> seenHints() {
        std::vector<std::string> out;
        for (const char* h : {"Canvas/StartIns", "Canvas/FlyIns", "Canvas/BusIns"})
            if (seen(h)) out.push_back(h);
        return out;
    }

    /// The bus's box on screen (its body, roughly 2.6 x 3.6 x 9 m).
    engine::Rect busOnScreen() {
        engine::GameObject* bus = world.findWithTag("Player");
        const engine::Camera* cam = engine::Camera::main();
        engine::Rect r{engine::Vec2(1e9f), engine::Vec2(-1e9f)};
        if (!bus || !cam) return engine::Rect{};
        for (float x : {-1.3f, 1.3f})
            for (float y : {0.0f, 3.6f})
                for (float z : {-4.5f, 4.5f}) {
                    const engine::Vec3 p =
                        cam->WorldToScreenPoint(bus->transform().TransformPoint(engine::Vec3(x, y, z)));
                    if (p.z <= 0) continue;
                    r.min = glm::min(r.min, engine::Vec2(p.x, p.y));
                    r.max = glm::max(r.max, engine::Vec2(p.x, p.y));
                }
        return r;
    }
    void checkClearOfBus() {
        const engine::Camera* cam = engine::Camera::main();
        if (!cam || cam->gameObject().CompareTag("cam1")) return; // the boarding cameras show the stop
        const engine::Rect bus = busOnScreen();
        for (const std::string& h : seenHints()) {
            const engine::Rect card = obj(h).GetComponent<engine::UIRect>()->screenRect();
            const bool over =
                card.min.x < bus.max.x && bus.min.x < card.max.x && card.min.y < bus.max.y && bus.min.y < card.max.y;
            if (over && !reported_) {
                reported_ = true;
                ADD_FAILURE() << h << " covers the bus at " << seconds_ << " s";
            }
        }
    }
    void tap(const std::string& path) {
        auto* b = obj(path).GetComponent<engine::Button>();
        ASSERT_TRUE(b && engine::UiSystem::click(*b)) << path;
    }

    game::Session session;
    engine::World& world;
    double seconds_ = 0;
    int frames_ = 0;
    bool reported_ = false;
};

TEST_P(LevelHints, EachHintComesWithItsButtonKeepsClearOfTheBusAndLeavesWhenDone) {
    // The start: only the way to the doctors.
    EXPECT_EQ(seenHints(), std::vector<std::string>{"Canvas/StartIns"});
    run(6);
    EXPECT_TRUE(seenHints().empty()) << "the start hint has gone after 5 s";

    // The doctors board, then the nurses carry the patient aboard.
    GameManager::doctorsTriggerCounter = 2;
    run(6);
    GameManager::triggerCounter = 2;
    ASSERT_TRUE(runUntil(20, [&] { return obj("Canvas/Controls/FlyButton").activeInHierarchy(); }));
    run(0.5);
    // The take-off hint with its FLY button; the landing hint waits for a DRIVE button, which
    // only flight shows.
    EXPECT_EQ(seenHints(), std::vector<std::string>{"Canvas/FlyIns"});
    EXPECT_FALSE(obj("Canvas/Controls/CarButton").activeInHierarchy());
    run(3);
    EXPECT_EQ(seenHints(), std::vector<std::string>{"Canvas/FlyIns"}) << "stays until FLY is tapped";

    // Take-off: the take-off hint's job is done; the landing hint comes with the DRIVE button.
    tap("Canvas/Controls/FlyButton");
    step();
    EXPECT_EQ(seenHints(), std::vector<std::string>{"Canvas/BusIns"});
    EXPECT_TRUE(obj("Canvas/Controls/CarButton").activeInHierarchy());
    run(3);
    EXPECT_EQ(seenHints(), std::vector<std::string>{"Canvas/BusIns"}) << "long enough to read";
    run(4);
    EXPECT_TRUE(seenHints().empty()) << "the landing hint leaves; it does not cover the whole flight";
}

INSTANTIATE_TEST_SUITE_P(Plays, LevelHints, ::testing::ValuesIn(kPlays),
                         [](const ::testing::TestParamInfo<Play>& info) { return std::string(info.param.name); });

class HintWords : public LevelHints {};

TEST_P(HintWords, NameTheControlOfTheDeviceInUse) {
    GameManager::doctorsTriggerCounter = 2;
    run(6);
    GameManager::triggerCounter = 2;
    ASSERT_TRUE(runUntil(20, [&] { return seen("Canvas/FlyIns"); }));
    engine::Input& in = *world.service<engine::Input>();
    struct Case {
        InputDevice device;
        const char* says;
        const char* never;
    };
    // device                  the take-off hint says   and never
    const Case cases[] = {
        {InputDevice::Touch, "Tap FLY", "(F)"},
        {InputDevice::Keys, "Press F to", "Tap"},
        {InputDevice::Controller, "Press X", "Tap"},
    };
    for (const Case& c : cases) {
        in.setDevice(c.device);
        step();
        const std::string w = words("Canvas/FlyIns");
        EXPECT_NE(w.find(c.says), std::string::npos) << w;
        EXPECT_EQ(w.find(c.never), std::string::npos) << w;
    }
    // A remapped key is named as the player set it.
    in.setKeyLabel("FlyButton", "G");
    in.setDevice(InputDevice::Touch);
    step();
    in.setDevice(InputDevice::Keys);
    step();
    EXPECT_NE(words("Canvas/FlyIns").find("Press G to"), std::string::npos) << words("Canvas/FlyIns");

    // The landing hint too, and the settings card's controls card.
    in.setDevice(InputDevice::Touch);
    tap("Canvas/Controls/FlyButton");
    step();
    EXPECT_NE(words("Canvas/BusIns").find("Tap DRIVE"), std::string::npos) << words("Canvas/BusIns");
    in.setDevice(InputDevice::Controller);
    step();
    EXPECT_NE(words("Canvas/BusIns").find("Press Y"), std::string::npos) << words("Canvas/BusIns");
    obj("Canvas/ControlsPanel").SetActive(true);
    step();
    const std::string help = obj("Canvas/ControlsPanel/Card/Help").GetComponent<engine::Text>()->text;
    EXPECT_NE(help.find("left stick"), std::string::npos) << help;
    in.setDevice(InputDevice::Keys);
    step();
    const std::string keys = obj("Canvas/ControlsPanel/Card/Help").GetComponent<engine::Text>()->text;
    EXPECT_NE(keys.find("W gas"), std::string::npos) << keys;
    obj("Canvas/SettingsPanel").SetActive(true); // the settings card under it
    step();
    EXPECT_EQ(obj("Canvas/SettingsPanel/Card/SteerCap").GetComponent<engine::Text>()->text, "STEER A D");
}

INSTANTIATE_TEST_SUITE_P(Plays, HintWords, ::testing::Values(kPlays[0]),
                         [](const ::testing::TestParamInfo<Play>& info) { return std::string(info.param.name); });

} // namespace
