// The slow-motion moment of the shipped levels as the player meets it, with the traffic running:
// however long the bus stands in the zone (a queue, a crossing), the moment lasts a few seconds
// of real time and then hands the view back; while it lasts its camera shows the bus, nothing of
// the traffic in front of it. Each bus, at the frame times of real play.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/fx/camera.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/session.h"
#include "level/GameManager.h"
#include "menus/LevelSelection.h"
#include "tests/common/test_context.h"

namespace {

struct Frames {
    const char* name;
    std::vector<float> pattern;
};
const Frames kFrames[] = {
    {"60 fps", {1 / 60.0f}},
    {"30 fps", {1 / 30.0f}},
    {"irregular", {0.013f, 0.047f, 0.021f, 0.034f, 0.017f}},
};

constexpr float kMostRealSeconds = 5; // a camera moment lasts a few seconds

bool under(const engine::GameObject& o, const engine::GameObject& root) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (t == &root.transform()) return true;
    return false;
}

} // namespace

TEST(SlowMotion, TheMomentLastsAFewSecondsAndShowsTheBusWhileItWaitsInTheZone) {
    for (int level : {2, 5})
        for (int bus : {0, 1})
            for (const Frames& frames : kFrames) {
                SCOPED_TRACE("level " + std::to_string(level) + ", bus " + std::to_string(bus) + ", " + frames.name);
                game::SessionOptions o = test::headlessOptions();
                game::Session session(o);
                engine::World& world = session.world();
                session.store().SetInt("vehicles", bus);
                LevelSelection::Levels = level;
                world.loadScene(4);
                world.step(1 / 60.0f);
                size_t f = 0;
                auto frame = [&] {
                    const float dt = frames.pattern[f++ % frames.pattern.size()];
                    world.step(dt);
                    return dt;
                };
                for (float t = 0; t < 20;) t += frame(); // the traffic on its way

                const std::string lvl = "Levels/Level" + std::to_string(level) + "/";
                engine::GameObject& zone = *world.findPath(lvl + "SlowMotionZone");
                engine::GameObject& vehicle = *world.findPath("Vehicles/Bus" + std::to_string(bus));
                engine::GameObject& fixedCam = *world.findPath(lvl + "SlowMotionCam");
                // The bus stands in the zone, as behind a queue, for much longer than a moment.
                vehicle.GetComponent<engine::Rigidbody>()->setKinematic(true);
                vehicle.transform().setPosition(zone.transform().position() - engine::Vec3(0, 3.5f, 0));
                vehicle.transform().setRotation(engine::Quat(1, 0, 0, 0));

                auto* physics = world.service<engine::PhysicsWorld>();
                float real = 0;
                int frames_on = 0;
                bool started = false;
                for (float t = 0; t < 40; ++frames_on) {
                    const float dt = frame();
                    t += dt;
                    const bool on = fixedCam.activeInHierarchy();
                    if (!started) {
                        if (on) started = true;
                        ASSERT_LT(t, 1) << "the moment starts as the bus enters";
                        continue;
                    }
                    if (!on) break;
                    real += dt;
                    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
                    engine::Camera* shown = engine::Camera::main();
                    ASSERT_NE(shown, nullptr);
                    EXPECT_EQ(&shown->gameObject(), &fixedCam);
                    const engine::Vec3 eye = fixedCam.transform().position();
                    const engine::Vec3 roof = vehicle.transform().position() + engine::Vec3(0, 2.0f, 0);
                    engine::RaycastHit hit;
                    if (physics->Raycast(eye, glm::normalize(roof - eye), hit, glm::length(roof - eye) + 2)) {
                        EXPECT_TRUE(under(*hit.gameObject(), vehicle))
                            << hit.gameObject()->path() << " stands between the camera and the bus";
                    }
                }
                ASSERT_TRUE(started);
                EXPECT_FALSE(fixedCam.activeInHierarchy()) << "the moment never ended";
                EXPECT_LE(real, kMostRealSeconds);
                EXPECT_GT(real, 1.0f) << "long enough to see";
                EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);

                // Still standing in the zone: the moment does not come back until the bus leaves.
                for (float t = 0; t < 10;) {
                    t += frame();
                    ASSERT_FALSE(fixedCam.activeInHierarchy());
                }
                EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
            }
}
