// Scripted camera moments: the two fly-through rings, the slow-motion zone, the fixed camera that
// watches the player and the guide arrow.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "level/ArrowDirection.h"
#include "level/FirstBusCollider.h"
#include "level/SecondBusCollider.h"
#include "level/lowTimeScale.h"
#include "missions_fixture.h"
#include "vehicle/FlightController.h"

namespace {

using level_test::MissionsFixture;

class MissionCameraTest : public MissionsFixture {
protected:
    /// Both rings behind the bus's start (z -10 and z -30), away from the passenger stops, with their shot
    /// cameras and civilians.
    void addRings() {
        addObjects(R"({"objects": [
          {"name": "AnimCam"}, {"name": "PlayerCam", "active": false},
          {"name": "Civilians", "children": [{"name": "C1", "active": false}, {"name": "C2", "active": false}]},
          {"name": "Ring1", "position": [0, 0, -10], "components": [
             {"type": "BoxCollider", "isTrigger": true, "size": [6, 6, 1]},
             {"type": "FirstBusCollider", "Civilion": ["Civilians/C1", "Civilians/C2"], "AnimCam": "AnimCam",
              "Mycam": "PlayerCam", "FirstRing": "Ring1", "SecondRing": "Ring2"}]},
          {"name": "Ring2", "active": false, "position": [0, 0, -30], "components": [
             {"type": "BoxCollider", "isTrigger": true, "size": [6, 6, 1]},
             {"type": "SecondBusCollider", "AnimCam": "AnimCam", "Mycam": "PlayerCam", "SecondRing": "Ring2"}]}]})");
    }
    /// A flight component that never runs (its object is off), registered as the running one.
    FlightController& flight() {
        engine::GameObject& o = world.createObject("Flight");
        o.SetActive(false);
        auto* f = o.AddComponent<FlightController>();
        FlightController::InstanceFlight = f;
        return *f;
    }
};

TEST_F(MissionCameraTest, RingShotsHoldTheVehicleForFifteenSecondsThenLetItFlyOn) {
    enterLevel(2);
    addRings();
    FlightController& f = flight();
    f.AmbientSpeed = 900;
    run(0.3f); // the first ring finds the vehicle at 0.2 s
    EXPECT_FALSE(active("AnimCam"));
    EXPECT_TRUE(active("PlayerCam"));

    engine::LogCapture log;
    drive(-10);
    ASSERT_TRUE(runUntil([&] { return held(); }, 2));
    EXPECT_EQ(log.count("Bus Collider ko Hit Howa"), 1);
    EXPECT_EQ(f.AmbientSpeed, 0);
    EXPECT_FALSE(active("Ring1"));
    EXPECT_TRUE(active("AnimCam"));
    EXPECT_FALSE(active("PlayerCam"));
    EXPECT_TRUE(active("Civilians/C1"));
    EXPECT_TRUE(active("Civilians/C2"));
    EXPECT_FALSE(active("Ring2"));
    run(14.9f);
    EXPECT_TRUE(held());
    ASSERT_TRUE(runUntil([&] { return !held(); }, 0.2f));
    EXPECT_FALSE(active("AnimCam"));
    EXPECT_TRUE(active("PlayerCam"));
    EXPECT_TRUE(active("Ring2"));

    // The second ring: the same shot, and it ends the same way without a further ring.
    f.AmbientSpeed = 700;
    drive(-10);
    ASSERT_TRUE(runUntil([&] { return held(); }, 3));
    EXPECT_EQ(log.count("Bus Collider ko Hit Howa"), 2);
    EXPECT_EQ(f.AmbientSpeed, 0);
    EXPECT_FALSE(active("Ring2"));
    EXPECT_TRUE(active("AnimCam"));
    EXPECT_FALSE(active("PlayerCam"));
    run(14.9f);
    EXPECT_TRUE(held());
    ASSERT_TRUE(runUntil([&] { return !held(); }, 0.2f));
    EXPECT_FALSE(active("AnimCam"));
    EXPECT_TRUE(active("PlayerCam"));
    EXPECT_FALSE(active("Ring1"));
    EXPECT_FALSE(active("Ring2"));
}

TEST_F(MissionCameraTest, RingShotWithoutAFlightControllerRunsItsOtherStepsAndSlowsWithTime) {
    enterLevel(2);
    addRings();
    run(0.3f);
    FlightController::InstanceFlight = nullptr;
    auto& ring = component<FirstBusCollider>("Ring1");
    ring.OnTriggerEnter(busCollider());
    EXPECT_TRUE(held());
    EXPECT_TRUE(active("AnimCam"));
    world.time().timeScale = 0.3f; // inside a slow-motion zone the shot lasts 15 s of scaled time
    run(15 / 0.3f - 0.2f);
    EXPECT_TRUE(active("AnimCam"));
    run(0.4f);
    EXPECT_FALSE(active("AnimCam"));
    EXPECT_FALSE(held());
}

TEST_F(MissionCameraTest, SlowMotionZoneSwitchesToTheFixedCameraWhileTheVehicleIsInside) {
    addAds();
    enterLevel(2);
    addObjects(R"({"objects": [
      {"name": "FixedCam", "tag": "cam"}, {"name": "NormalCam", "active": false},
      {"name": "SlowZone", "position": [0, 0, 10], "components": [
         {"type": "BoxCollider", "isTrigger": true, "size": [6, 6, 6]},
         {"type": "lowTimeScale", "mainCam": "NormalCam"}]}]})");
    run(0.1f);
    EXPECT_FALSE(active("FixedCam")) << "found at 0.01 s, off at 0.02 s";
    EXPECT_TRUE(active("NormalCam"));

    engine::LogCapture log;
    drive(10);
    ASSERT_TRUE(runUntil([&] { return timeScale() != 1; }, 2));
    EXPECT_FLOAT_EQ(timeScale(), 0.3f);
    EXPECT_EQ(log.count("CubeCamera"), 1);
    EXPECT_TRUE(active("FixedCam"));
    EXPECT_FALSE(active("NormalCam"));

    // Pausing and resuming inside the zone comes back at full speed.
    GameManager::Instance->clickCall("pause");
    GameManager::Instance->clickCall("resume");
    EXPECT_EQ(timeScale(), 1);
    world.time().timeScale = 0.3f;

    drive(10);
    ASSERT_TRUE(runUntil([&] { return timeScale() == 1; }, 5));
    EXPECT_GT(busZ(), 10.0f);
    EXPECT_FALSE(active("FixedCam"));
    EXPECT_TRUE(active("NormalCam"));
}

// A zone with a moment length: the moment ends by itself while the bus stands inside, a pause in
// the middle holds it (and is not lifted by it), and it comes again only after the bus has left.
TEST_F(MissionCameraTest, ASlowMotionMomentWithALengthEndsByItselfAndLeavesAPauseAlone) {
    addAds();
    enterLevel(2);
    addObjects(R"({"objects": [
      {"name": "FixedCam", "tag": "cam"}, {"name": "NormalCam", "active": false},
      {"name": "SlowZone", "position": [0, 0, 10], "components": [
         {"type": "BoxCollider", "isTrigger": true, "size": [6, 6, 6]},
         {"type": "lowTimeScale", "mainCam": "NormalCam", "momentSeconds": 2}]}]})");
    run(0.1f);
    auto& slow = component<lowTimeScale>("SlowZone");
    slow.OnTriggerEnter(busCollider());
    EXPECT_TRUE(active("FixedCam"));
    run(1);
    GameManager::Instance->clickCall("pause");
    run(5);
    EXPECT_EQ(timeScale(), 0) << "the pause stays";
    EXPECT_TRUE(active("FixedCam")) << "the moment waits while time stands still";
    GameManager::Instance->clickCall("resume");
    run(0.9f);
    EXPECT_TRUE(active("FixedCam"));
    run(0.2f);
    EXPECT_FALSE(active("FixedCam"));
    EXPECT_TRUE(active("NormalCam"));
    EXPECT_EQ(timeScale(), 1);

    // Another collider of the bus entering does not bring it back; leaving and entering does.
    slow.OnTriggerEnter(busCollider());
    EXPECT_FALSE(active("FixedCam"));
    GameManager::Instance->clickCall("pause");
    slow.OnTriggerExit(busCollider());
    EXPECT_EQ(timeScale(), 0) << "leaving after the moment leaves a pause alone";
    GameManager::Instance->clickCall("resume");
    slow.OnTriggerEnter(busCollider());
    EXPECT_TRUE(active("FixedCam"));
    EXPECT_FLOAT_EQ(timeScale(), 0.3f);
}

TEST_F(MissionCameraTest, FixedCameraWatchesThePlayerAndTheArrowKeepsItsFirstTarget) {
    enterLevel(2);
    addObjects(R"({"objects": [
      {"name": "Checkpoint", "tag": "checkpoint", "position": [10, 0, 0]},
      {"name": "Arrow", "components": [{"type": "ArrowDirection"}]},
      {"name": "Watcher", "position": [0, 10, -10], "components": [
         {"type": "staticCamera", "player": "Vehicles/Bus"}]}]})");
    world.step(0.02f);
    EXPECT_NEAR(obj("Arrow").transform().forward().x, 1, 1e-4f);

    // The first checkpoint is switched off and another one appears: the arrow keeps the first.
    obj("Checkpoint").SetActive(false);
    addObjects(R"({"objects": [{"name": "Next", "tag": "checkpoint", "position": [0, 0, 10]}]})");
    obj("Arrow").transform().setPosition({20, 0, 0});
    run(0.1f);
    EXPECT_NEAR(obj("Arrow").transform().forward().x, -1, 1e-4f);
    EXPECT_EQ(component<ArrowDirection>("Arrow").relativePos, engine::Vec3(-10, 0, 0));

    // The fixed camera turns with the moving bus.
    drive(10);
    run(1);
    const engine::Vec3 toBus = engine::math::normalized(bus().transform().position() - engine::Vec3(0, 10, -10));
    EXPECT_GT(glm::dot(obj("Watcher").transform().forward(), toBus), 0.9999f);
}

} // namespace
