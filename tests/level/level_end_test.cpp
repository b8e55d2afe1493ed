// How a level of the shipped scenes ends for the player: the lost-on-time clock stops at "0:00"
// whatever the frame times, and once a won or lost panel is up nothing of the level is heard
// (engine, flight drone, traffic, sirens) but the panel's own phrase; both flows, every vehicle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/session.h"
#include "level/GameManager.h"
#include "level/GameManagers.h"
#include "level/LostPanelCause.h"
#include "level/PlayerControls.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "tests/common/test_context.h"
#include "vehicle/FlightController.h"

namespace {

constexpr int kLevelScene = 4;

/// Frame times a player's device gives: steady 60 and 30 fps, and uneven ones.
struct Frames {
    const char* name;
    std::vector<float> pattern; // repeated
};
const Frames kFrames[] = {
    {"60 fps", {1 / 60.0f}},
    {"30 fps", {1 / 30.0f}},
    {"irregular", {0.013f, 0.047f, 0.021f, 0.034f, 0.017f}},
};

game::SessionOptions options(const char* flow) { return test::headlessOptions(flow); }

/// Steps with `frames` until `done` holds; false when it did not within `limit` game seconds.
bool stepUntil(engine::World& world, const Frames& frames, double limit, const std::function<bool()>& done) {
    double t = 0;
    for (size_t i = 0; t < limit; ++i) {
        if (done()) return true;
        const float dt = frames.pattern[i % frames.pattern.size()];
        world.step(dt);
        t += dt;
    }
    return done();
}

void run(engine::World& world, const Frames& frames, double seconds) {
    stepUntil(world, frames, seconds, [] { return false; });
}

bool shown(engine::World& world, const char* path) {
    engine::GameObject* o = world.findPath(path);
    return o && o->activeInHierarchy();
}

} // namespace

// The last frame of the countdown overshoots 0 by part of a frame; the clock the lost panel sits
// under reads "0:00", never "-1:-1".
TEST(LevelEnd, TheLostOnTimeClockReadsZero) {
    for (const Frames& frames : kFrames)
        for (float left : {0.31f, 0.5f, 1.01f}) {
            SCOPED_TRACE(std::string(frames.name) + ", " + std::to_string(left) + " s left");
            game::Session session(options("primary"));
            engine::World& world = session.world();
            LevelSelection::Levels = 1;
            world.loadScene(kLevelScene);
            world.step(1 / 60.0f);
            run(world, frames, 1);
            auto* manager = world.findObjectOfType<GameManager>();
            ASSERT_NE(manager, nullptr);
            manager->timer = left;
            ASSERT_TRUE(stepUntil(world, frames, 5, [&] { return shown(world, "Canvas/FailedPanel"); }));
            EXPECT_EQ(LostPanelCause::cause, static_cast<int>(LossCause::TimeUp));
            EXPECT_EQ(world.findPath("Canvas/TopBar/Timer")->GetComponent<engine::Text>()->text, "0:00");
        }
}

namespace {

/// The loudest sample the mixer makes of everything but `except` (the panel's phrase), over the
/// next frame (the mixer takes what plays at a frame's end).
float levelPeak(engine::World& world, std::vector<engine::AudioSource*> except) {
    std::vector<bool> was;
    for (engine::AudioSource* s : except) {
        was.push_back(s->mute);
        s->mute = true;
    }
    world.step(1 / 60.0f);
    std::vector<float> buf(2 * 800);
    world.service<engine::AudioSystem>()->mix(buf.data(), 800, 2, 8000);
    for (size_t i = 0; i < except.size(); ++i) except[i]->mute = was[i];
    float peak = 0;
    for (float v : buf) peak = std::max(peak, std::abs(v));
    return peak;
}

struct EndCase {
    const char* flow;
    int vehicle; // primary: "vehicles" 0 or 1; alternate: the garage car
    bool flying; // primary: in the air when the level ends
    bool won;
    const char* panel;
};

std::string describe(const EndCase& c) {
    return std::string(c.flow) + " vehicle " + std::to_string(c.vehicle) + (c.flying ? " flying" : " driving") +
           (c.won ? ", won" : ", lost");
}

} // namespace

TEST(LevelEnd, OnlyThePanelIsHeardOnceTheLevelEnds) {
    std::vector<EndCase> cases;
    for (int bus : {0, 1})
        for (bool flying : {false, true})
            for (bool won : {true, false})
                cases.push_back({"primary", bus, flying, won, won ? "Canvas/CompletePanel" : "Canvas/FailedPanel"});
    for (int car = 1; car <= 6; ++car)
        for (bool flying : {false, true})
            for (bool won : {true, false})
                cases.push_back({"alternate", car, flying, won, won ? "Canvas/CompletePanel" : "Canvas/FailPanel"});
    for (const Frames& frames : kFrames)
        for (const EndCase& c : cases) {
            SCOPED_TRACE(describe(c) + ", " + frames.name);
            game::Session session(options(c.flow));
            engine::World& world = session.world();
            const bool primary = std::string(c.flow) == "primary";
            if (primary) {
                session.store().SetInt("vehicles", c.vehicle);
                LevelSelection::Levels = 1;
            } else {
                Garage::CarStatus = c.vehicle;
                LevelSelections::CheckLevelStatus = 1;
            }
            world.loadScene(kLevelScene);
            world.step(1 / 60.0f);
            run(world, frames, 1);
            if (c.flying) {
                world.findObjectOfType<PlayerControls>()->FlyButton();
                run(world, frames, 1);
                std::vector<engine::Component*> flights;
                world.findComponentsOfType(*engine::Registry::typeOf<FlightController>(), flights);
                ASSERT_TRUE(std::any_of(flights.begin(), flights.end(), [](engine::Component* f) {
                    return f->enabled() && f->gameObject().activeInHierarchy();
                })) << "in the air";
            }
            engine::AudioSource* phrase = world.findPath(c.panel)->GetComponent<engine::AudioSource>();
            ASSERT_NE(phrase, nullptr);
            ASSERT_GT(levelPeak(world, {phrase}), 0.01f) << "the level is heard while it runs";

            if (primary) {
                world.findObjectOfType<GameManager>()->clickCall(c.won ? "complete" : "fail");
            } else {
                auto* manager = world.findObjectOfType<GameManagers>();
                c.won ? manager->Complete() : manager->Fail();
            }
            ASSERT_TRUE(stepUntil(world, frames, 1, [&] { return shown(world, c.panel); }));
            EXPECT_GT(levelPeak(world, {}), 0.01f) << "the panel's phrase is heard";
            for (int check = 0; check < 4; ++check) {
                EXPECT_EQ(levelPeak(world, {phrase}), 0.0f)
                    << "the level is still heard on the panel, " << check << " s in";
                run(world, frames, 1);
            }
        }
}
