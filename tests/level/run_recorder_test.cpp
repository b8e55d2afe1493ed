// The best run's ghost in the shipped level scene, as a player meets it: each bus races the ghost
// of its own best run, a pale copy without shadow, body or collider that follows the kept path by
// the level's time at every frame time; the bus standing inside it is not touched; the setting
// turns it off; and the level's time is the countdown's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/session.h"
#include "level/GameManager.h"
#include "level/RunRecorder.h"
#include "level/run_records.h"
#include "menus/LevelSelection.h"
#include "menus/ModeSelection.h"
#include "tests/common/test_context.h"

namespace {

constexpr int kLevelScene = 4;

class ShippedGhost : public ::testing::Test {
protected:
    ShippedGhost() : session(options()), world(session.world()) {
        ModeSelection::boxSelect = ModeSelection::checkSelect = false;
    }
    static game::SessionOptions options() { return test::headlessOptions(); }
    void open(int level, int bus, float frame) {
        session.store().SetInt("vehicles", bus);
        LevelSelection::Levels = level;
        world.loadScene(kLevelScene);
        world.step(frame);
        ASSERT_EQ(world.activeSceneName(), "scene1");
    }
    RunRecorder& recorder() { return *world.findPath("GameManager")->GetComponent<RunRecorder>(); }
    /// A path north up level 1's start street at 8 m/s from `start`, 40 s long.
    static runs::GhostPath northFrom(const engine::Vec3& start) {
        runs::GhostPath path;
        for (float t = 0; t <= 40; t += path.interval)
            path.samples.push_back({start + engine::Vec3(0, 0, 8 * t), engine::math::euler(0, 0, 0)});
        return path;
    }
    game::Session session;
    engine::World& world;
};

TEST_F(ShippedGhost, EachBusRacesItsOwnGhostWhichNothingTouches) {
    const struct {
        const char* name;
        float frame;
    } frames[] = {{"60 fps", 1 / 60.0f}, {"30 fps", 1 / 30.0f}, {"slow device", 0.05f}};
    for (const auto& ft : frames)
        for (int bus = 0; bus < 2; ++bus) {
            SCOPED_TRACE(std::string(ft.name) + ", bus " + std::to_string(bus + 1));
            session.store().DeleteAll();
            // First without a ghost: where the bus, standing at the start, is after 6 s.
            open(1, bus, ft.frame);
            const int settle = 3, frameCount = static_cast<int>(6 / ft.frame);
            for (int i = 0; i < settle + frameCount; ++i) world.step(ft.frame);
            const engine::Vec3 alone = world.findPath("Vehicles/Bus" + std::to_string(bus))->transform().position();
            // Only this bus has a best run of level 1; the other bus's ghost is never drawn for it.
            const engine::Vec3 start = world.findPath("StartPoints/Start1")->transform().position();
            runs::saveGhost({runs::Track::Rescue, 1, bus}, northFrom(start));
            open(1, bus, ft.frame);
            RunRecorder& rec = recorder();
            for (int i = 0; i < settle; ++i) world.step(ft.frame);
            ASSERT_TRUE(rec.running());
            engine::GameObject* ghost = rec.ghost();
            ASSERT_NE(ghost, nullptr);
            EXPECT_FALSE(ghost->CompareTag("Player"));

            std::vector<engine::MeshRenderer*> parts;
            ghost->GetComponentsInChildren(parts, true);
            ASSERT_FALSE(parts.empty());
            for (engine::MeshRenderer* r : parts) {
                EXPECT_FALSE(r->castShadows) << r->gameObject().name();
                EXPECT_LT(r->drawnMaterial().color.a, 1.0f) << r->gameObject().name();
            }
            std::vector<engine::Collider*> colliders;
            ghost->GetComponentsInChildren(colliders, true);
            std::vector<engine::Rigidbody*> bodies;
            ghost->GetComponentsInChildren(bodies, true);
            EXPECT_TRUE(colliders.empty());
            EXPECT_TRUE(bodies.empty());

            // The bus stands at the start, inside the ghost, which drives off through it; the bus
            // ends where it did without one.
            engine::GameObject* chosen = world.findPath("Vehicles/Bus" + std::to_string(bus));
            GameManager& gm = *world.findPath("GameManager")->GetComponent<GameManager>();
            for (int i = 0; i < frameCount; ++i) {
                world.step(ft.frame);
                const runs::Pose want = rec.ghostPath().at(rec.levelTime());
                ASSERT_LT(glm::distance(ghost->transform().position(), want.position), 0.01f) << rec.levelTime();
                // The run's time is the countdown's (within the rounding of a float counted down from 400).
                ASSERT_NEAR(rec.levelTime(), 400 - gm.timer, 5e-3f);
            }
            EXPECT_GT(glm::distance(ghost->transform().position(), start), 40.0f) << "the ghost drove off";
            EXPECT_LT(glm::distance(chosen->transform().position(), alone), 0.001f) << "the ghost moved the bus";

            // The other bus, and the setting turned off, draw no ghost.
            open(1, 1 - bus, ft.frame);
            world.step(ft.frame);
            EXPECT_EQ(recorder().ghost(), nullptr);
            session.store().SetInt("Ghosts", 0);
            open(1, bus, ft.frame);
            world.step(ft.frame);
            EXPECT_TRUE(recorder().running());
            EXPECT_EQ(recorder().ghost(), nullptr);
        }
}

} // namespace
