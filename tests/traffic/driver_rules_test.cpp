// The driver's rules on a car held still (kinematic body) so that only the rule under test moves
// anything: presets, steering, Slow, the goal index, engine pitch, speed clamp, the nearest-point
// search, bad scene data, the centre and side rays, the stuck counter and backing off.

#include "engine/core/json.h"
#include "tests/traffic/traffic_fixture.h"

#include "engine/audio/audio_clip.h"
#include "engine/physics/rigidbody.h"

namespace traffic_test {
namespace {

const Json kHeld = {{"isKinematic", true}};

struct PresetCase {
    const char* type;
    ISMART::WDriveType drive;
    ISMART::Rays rays;
    float torque, maxSpeed, brake;
};

TEST_F(TrafficFixture, PresetsPerCarType) {
    const PresetCase cases[] = {
        // type        drive                              rays              torque maxSpeed brake
        {"NormalCar", ISMART::WDriveType::FrontWheelDrive, ISMART::Rays::Yes, 300, 40, 5000},
        {"SportCar", ISMART::WDriveType::RearWheelDrive, ISMART::Rays::Yes, 1000, 135, 10000},
        {"Truck", ISMART::WDriveType::AllWheelDrive, ISMART::Rays::No, 500, 40, 7500},
        {"Police", ISMART::WDriveType::FrontWheelDrive, ISMART::Rays::No, 100, 40, 5000},
        {"Custom", ISMART::WDriveType::Wheeled8x8, ISMART::Rays::Yes, 777, 12, 1234},
    };
    Json objects = Json::array({floor()});
    for (const auto& c : cases)
        objects.push_back(car("PoliceCar", c.type, {0, 0.5f, 0}, 0,
                              {{"CarType", c.type},
                               {"driveType", "Wheeled8x8"},
                               {"rayMod", "Yes"},
                               {"torque", 777},
                               {"maxSpeed", 12},
                               {"brakeTorque", 1234}},
                              kHeld));
    build(objects);
    for (const auto& c : cases) {
        ISMART& ai = driver(c.type);
        EXPECT_EQ(ai.driveType, c.drive) << c.type;
        EXPECT_EQ(ai.rayMod, c.rays) << c.type;
        EXPECT_EQ(ai.torque, c.torque) << c.type;
        EXPECT_EQ(ai.configuredTorque(), c.torque) << c.type;
        EXPECT_EQ(ai.maxSpeed, c.maxSpeed) << c.type;
        EXPECT_EQ(ai.brakeTorque, c.brake) << c.type;
        EXPECT_EQ(ai.m_Wheels.size(), 4u);
        // every wheel got a copy of the "FamilyCarTyre" mesh as its first child
        EXPECT_NE(wheelOf(ai, 3).transform().GetChild(0), nullptr);
    }
    EXPECT_FALSE(obj("Police/LightBar").activeSelf());
    EXPECT_TRUE(obj("Custom/LightBar").activeSelf());
}

TEST_F(TrafficFixture, SteersByTheGoalsLateralOffsetClamped) {
    struct Case {
        float x;
        float angle;
    } cases[] = {{60, 45}, {-10, -10}, {3, 3}, {-80, -45}};
    for (const auto& c : cases) {
        world.loadSceneFileNow(SKYBUS_TESTS_DIR "/traffic/empty.json");
        // point 1 is the nearest one above the car, so it becomes the goal
        build({road("Road", {{0, 1, -200}, {c.x, 1, 30}, {0, 1, 300}}),
               car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"Waypoints", "Road"}}, kHeld)});
        frames(1);
        ISMART& ai = driver("Car");
        EXPECT_EQ(ai.currentWaypoint, 1);
        EXPECT_FLOAT_EQ(ai.angle, c.angle) << c.x;
        EXPECT_FLOAT_EQ(wheelOf(ai, 0).steerAngle, c.angle) << c.x;
        EXPECT_FLOAT_EQ(wheelOf(ai, 1).steerAngle, c.angle) << c.x;
    }
}

TEST_F(TrafficFixture, SlowComparesMetresWithKmPerHourAndBrakesTheFrontPair) {
    for (float speed : {30.0f, 5.0f}) {
        world.loadSceneFileNow(SKYBUS_TESTS_DIR "/traffic/empty.json");
        build({road("Road", {{0, 1, -200}, {0, 1, 10}, {0, 1, 300}}),
               car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"Waypoints", "Road"}, {"RaySize", 5}}, kHeld)});
        ISMART& ai = driver("Car");
        ai.Speed = speed; // what the last frame measured; navigation reads it
        frames(1);
        const bool slow = speed > 10;
        EXPECT_EQ(ai.Slow, slow) << speed;
        EXPECT_EQ(wheelOf(ai, 0).brakeTorque, slow ? 250 : 0) << speed;
        EXPECT_EQ(wheelOf(ai, 1).brakeTorque, slow ? 250 : 0) << speed;
        EXPECT_EQ(wheelOf(ai, 2).brakeTorque, 0) << speed;
    }
}

TEST_F(TrafficFixture, GoalIndexWrapsThroughZeroForOneStepOrParksAtTheEnd) {
    for (bool parkOnEnd : {false, true}) {
        world.loadSceneFileNow(SKYBUS_TESTS_DIR "/traffic/empty.json");
        // The car stands 2 m before point 4, the nearest point above it.
        build({road("Road", {{0, 1, -300}, {100, 1, -300}, {100, 1, -100}, {50, 1, -50}, {0, 1, 2}}),
               car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"Waypoints", "Road"}, {"ParkingOnEnd", parkOnEnd}}, kHeld)});
        ISMART& ai = driver("Car");
        EXPECT_EQ(ai.currentWaypoint, 4);
        frames(1);
        if (parkOnEnd) {
            EXPECT_TRUE(ai.Parking);
            for (size_t w = 0; w < 4; ++w) EXPECT_EQ(wheelOf(ai, w).brakeTorque, ai.brakeTorque);
            EXPECT_EQ(ai.torque, 0);
            continue;
        }
        EXPECT_EQ(ai.currentWaypoint, 5);
        frames(1);
        EXPECT_EQ(ai.currentWaypoint, 0);
        frames(1);
        EXPECT_EQ(ai.currentWaypoint, 1);
        EXPECT_FALSE(ai.Parking);
    }
}

TEST_F(TrafficFixture, EnginePitchFollowsTheMotorFigure) {
    engine::AudioClip::generate("TestEngine", 0.5f, [](float t) { return std::sin(t * 600); });
    build({car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"EngineAudio", "TestEngine"}}, kHeld)});
    ISMART& ai = driver("Car");
    engine::AudioSource* s = ai.engineSource();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->loop);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->spatialBlend, 1);
    const std::pair<float, float> cases[] = {{5000, 1}, {30000, 2}, {15000, 1.5f}};
    for (auto [rpm, pitch] : cases) {
        ai.MotorRPM = rpm;
        ai.Speed = 50;
        frames(1);
        EXPECT_FLOAT_EQ(s->pitch, pitch) << rpm;
        EXPECT_FLOAT_EQ(s->volume, 0.5f);
    }
}

TEST_F(TrafficFixture, VelocityIsClampedToMaxSpeed) {
    build({car("TrafficCar", "Car", {0, 50, 0})});
    auto& body = *obj("Car").GetComponent<engine::Rigidbody>();
    body.setVelocity({0, 0, 50});
    world.step(0); // a frame without a physics step
    ISMART& ai = driver("Car");
    EXPECT_NEAR(engine::math::length(body.velocity()), 40, 1e-3);
    EXPECT_NEAR(ai.Speed, 144, 1e-2);
}

TEST_F(TrafficFixture, NearestPointSearchSkipsPointsBelowTheCarAndKeepsTheFirstOfEqualOnes) {
    // Road A: point 1 is below the car origin (ignored however near); point 2 and road B's
    // point 3 are equally near, A's comes first in search order.
    build({road("A", {{0, 1, -300}, {0, 0, 1}, {0, 1, 20}}),
           road("B", {{0, 1, -300}, {0, 1, -299}, {0, 1, -298}, {0, 1, -20}}),
           car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"Waypoints", "A"}}, kHeld)});
    EXPECT_EQ(driver("Car").currentWaypoint, 2);
    EXPECT_EQ(driver("Car").highestWaypoint(), 2);
    EXPECT_EQ(driver("Car").policeAddons.Enemys2.size(), 7u);
}

TEST_F(TrafficFixture, BadSceneDataParksTheCarWithOneError) {
    build(
        {floor(),
         // a custom rear-wheel car with only its two front wheels
         {{"name", "TwoWheels"},
          {"position", {0, 0.6f, 0}},
          {"components", Json::array({{{"type", "Rigidbody"}, {"mass", 800}},
                                      {{"type", "BoxCollider"}, {"size", {1.6, 0.8, 3}}},
                                      {{"type", "ISMART"}, {"CarType", "Custom"}, {"torque", 2000}}})},
          {"children", Json::array({{{"name", "FL"},
                                     {"position", {-0.7, 0, 1}},
                                     {"components", Json::array({{{"type", "WheelCollider"}, {"radius", 0.35}}})}},
                                    {{"name", "FR"},
                                     {"position", {0.7, 0, 1}},
                                     {"components", Json::array({{{"type", "WheelCollider"}, {"radius", 0.35}}})}}})}},
         {{"name", "Empty"}, {"components", Json::array({{{"type", "WayRoad"}}})}},
         car("TrafficCar", "NoPoints", {10, 0.6f, 0}, 0, {{"Waypoints", "Empty"}}),
         car("TrafficCar", "NoRoad", {20, 0.6f, 0}, 0, {{"FindWaypoint", false}})});
    run(3);
    EXPECT_TRUE(driver("TwoWheels").Parking);
    EXPECT_TRUE(driver("TwoWheels").parkedByBadData());
    EXPECT_TRUE(driver("NoPoints").Parking);
    EXPECT_TRUE(driver("NoRoad").Parking);
    EXPECT_LT(std::abs(obj("TwoWheels").transform().position().z), 0.3f);
    EXPECT_LT(std::abs(obj("NoPoints").transform().position().z), 0.3f);
    EXPECT_LT(std::abs(obj("NoRoad").transform().position().z), 0.3f);
    EXPECT_EQ(errorLines(), 2);
    EXPECT_TRUE(log.contains(
        "ISMART on TwoWheels: RearWheelDrive needs 4 wheel colliders, the car has 2; the car stays parked"));
    EXPECT_TRUE(log.contains("ISMART on NoPoints: its road Empty has no points; the car stays parked"));
}

// Small boxes at 7 m along the side rays' directions (0 straight ahead, + to the right).
Json sideBox(const std::string& name, float deg, int layer = 8) {
    const float a = deg * engine::math::kDeg2Rad;
    return TrafficFixture::box(name, {7 * std::sin(a), 0.5f, 7 * std::cos(a)}, {0.6f, 1, 0.6f}, layer);
}

TEST_F(TrafficFixture, SideRaysSteerAwayTheLastHitWins) {
    struct Case {
        std::vector<float> boxes; // directions in degrees
        float steer;
        bool rn, rf, ln, lf;
    } cases[] = {
        // boxes         steer  RN     RF     LN     LF
        {{17.5f}, -2.1f, true, false, false, false},     {{35}, -3.6f, false, true, false, false},
        {{35, -17.5f}, 2.1f, false, true, true, false},  {{17.5f, -35}, 3.6f, true, false, false, true},
        {{-17.5f, -35}, 3.6f, false, false, true, true},
    };
    for (const auto& c : cases) {
        world.loadSceneFileNow(SKYBUS_TESTS_DIR "/traffic/empty.json");
        Json objects = Json::array(
            {road("Road", {{0, 1, -300}, {0, 1, 200}, {0, 1, 300}}),
             car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"Waypoints", "Road"}, {"HitLayer", 1 << 8}}, kHeld)});
        for (size_t i = 0; i < c.boxes.size(); ++i) objects.push_back(sideBox("B" + std::to_string(i), c.boxes[i]));
        // straight ahead, but on a layer outside the mask
        objects.push_back(box("OtherLayer", {0, 0.5f, 3}, {1, 1, 0.5f}, 9));
        build(objects);
        frames(1);
        ISMART& ai = driver("Car");
        EXPECT_NEAR(wheelOf(ai, 0).steerAngle, c.steer, 1e-4) << c.boxes[0];
        EXPECT_NEAR(wheelOf(ai, 1).steerAngle, c.steer, 1e-4) << c.boxes[0];
        EXPECT_FALSE(ai.rayHit(0));
        EXPECT_EQ(ai.rayHit(3), c.rn) << c.boxes[0];
        EXPECT_EQ(ai.rayHit(4), c.rf) << c.boxes[0];
        EXPECT_EQ(ai.rayHit(2), c.ln) << c.boxes[0];
        EXPECT_EQ(ai.rayHit(1), c.lf) << c.boxes[0];
    }
}

// The side rays keep their answers for 1/30 s, the near and the far pair in turn where frames are
// shorter: a post that appears beside a car is seen within 1/30 s at any frame rate.
TEST_F(TrafficFixture, SideRaysSeeWhatAppearsBesideTheCarWithinAThirtiethOfASecond) {
    struct Side {
        float deg;
        int ray; // rayHit index
    } sides[] = {{17.5f, 3}, {35, 4}, {-17.5f, 2}, {-35, 1}};
    for (float dt : {1.0f / 60, 0.02f, 1.0f / 30, 0.045f}) {
        for (const Side& side : sides) {
            const std::string what = "post at " + std::to_string(side.deg) + " deg, frames of " + std::to_string(dt);
            world.loadSceneFileNow(SKYBUS_TESTS_DIR "/traffic/empty.json");
            build({road("Road", {{0, 1, -300}, {0, 1, 200}, {0, 1, 300}}),
                   car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"Waypoints", "Road"}, {"HitLayer", 1 << 8}}, kHeld),
                   sideBox("Post", side.deg)});
            obj("Post").SetActive(false);
            frames(5, dt);
            ISMART& ai = driver("Car");
            for (int ray = 1; ray <= 4; ++ray) ASSERT_FALSE(ai.rayHit(ray)) << what;
            obj("Post").SetActive(true);
            int seenAfter = 0;
            while (!ai.rayHit(side.ray) && seenAfter < 10) {
                frames(1, dt);
                ++seenAfter;
            }
            EXPECT_TRUE(ai.rayHit(side.ray)) << what;
            EXPECT_LE(static_cast<float>(seenAfter - 1) * dt, 1.0f / 30 + 1e-4f)
                << what << ": seen after " << seenAfter;
        }
    }
}

// The centre ray brakes for what the car's body would strike, not only for what stands on its
// centre line: a post ahead beside the centre line within the body's width, and in a turn a post
// where the wheels point. A post beyond the body's edge, or off to the side while driving
// straight, is left to the side rays.
TEST_F(TrafficFixture, CentreRaysCoverTheBodyAndTheSteering) {
    struct Case {
        const char* what;
        Vec3 post;   // on layer 8, 0.3 m wide
        float goalX; // the goal 30 m ahead, this far to the right
        bool blocked;
    } cases[] = {
        {"on the centre line", {0, 0.5f, 4}, 0, true},
        {"within the body's half width", {0.95f, 0.5f, 4}, 0, true},
        {"beyond the body's edge", {1.4f, 0.5f, 4}, 0, false},
        {"where the wheels point in a turn", {2.8f, 0.5f, 2.8f}, 60, true},
        {"there while driving straight", {2.8f, 0.5f, 2.8f}, 0, false},
    };
    for (const auto& c : cases) {
        world.loadSceneFileNow(SKYBUS_TESTS_DIR "/traffic/empty.json");
        build({road("Road", {{0, 1, -300}, {c.goalX, 1, 30}, {0, 1, 300}}),
               car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"Waypoints", "Road"}, {"HitLayer", 1 << 8}}, kHeld),
               box("Post", c.post, {0.3f, 1, 0.3f}, 8)});
        frames(2);
        EXPECT_EQ(driver("Car").rayHit(0), c.blocked) << c.what;
        EXPECT_EQ(driver("Car").Brake, c.blocked) << c.what;
    }
}

// Side-ray nudges are added to the goal steering, within maxAngle: a car turning right with a
// post on the inside of its turn keeps turning.
TEST_F(TrafficFixture, SideRayNudgeIsAddedToTheGoalSteering) {
    // the lane (point 0 to the goal, point 1) runs through the car
    build({road("Road", {{-20, 1, -30}, {20, 1, 30}, {0, 1, 300}}),
           car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"Waypoints", "Road"}, {"HitLayer", 1 << 8}}, kHeld),
           sideBox("B", 35)});
    frames(1);
    ISMART& ai = driver("Car");
    ASSERT_TRUE(ai.rayHit(4));
    EXPECT_NEAR(wheelOf(ai, 0).steerAngle, ai.angle - 3.6f, 1e-3);
}

// The nearest-point search takes only the car's own road's points: another road's point next to
// the car does not hand its sibling index to this road.
TEST_F(TrafficFixture, NearestPointSearchKeepsToTheCarsOwnRoad) {
    build({road("A", {{0, 1, -300}, {0, 1, -200}, {0, 1, 40}, {0, 1, 300}}),
           road("B", {{0, 1, -300}, {0, 1, -299}, {0, 1, -298}, {0, 1, 2}}),
           car("TrafficCar", "Car", {0, 0.5f, 0}, 0, {{"Waypoints", "A"}}, kHeld)});
    EXPECT_EQ(driver("Car").currentWaypoint, 2);
}

class StuckCounter : public TrafficFixture {
protected:
    /// A held car 3 m before a wall on its road.
    ISMART& wallAhead(const char* type, Json extra = Json::object()) {
        Json over = {{"Waypoints", "Road"}, {"HitLayer", 1 << 8}, {"CarType", type}};
        over.update(extra);
        build({road("Road", {{0, 1, -300}, {0, 1, 200}, {0, 1, 300}}), box("Wall", {0, 0.5f, 3}, {6, 2, 0.5f}, 8),
               car("TrafficCar", "Car", {0, 0.5f, 0}, 0, over, kHeld)});
        return driver("Car");
    }
};

TEST_F(StuckCounter, ReversesFrom200AndResetsAtStackTimePlus500) {
    ISMART& ai = wallAhead("NormalCar"); // the start-up frame is the first blocked one
    frames(48);
    EXPECT_EQ(ai.stuckCount(), 196);
    EXPECT_TRUE(ai.Brake);
    EXPECT_EQ(wheelOf(ai, 0).brakeTorque, 5000);
    frames(1);
    EXPECT_EQ(ai.stuckCount(), 200);
    frames(1);
    EXPECT_EQ(wheelOf(ai, 0).motorTorque, -1500);
    EXPECT_EQ(wheelOf(ai, 1).motorTorque, -1500);
    EXPECT_FALSE(ai.Brake);
    frames(375 - 51);
    EXPECT_EQ(ai.stuckCount(), 0); // hit 1500 in the last pass of frame 375
    EXPECT_EQ(ai.torque, 300);
    frames(1);
    EXPECT_EQ(wheelOf(ai, 0).motorTorque, 300); // forward again, then braking from hit 1
    EXPECT_EQ(ai.stuckCount(), 4);
}

TEST_F(StuckCounter, RestartClearsAtStackTimePlusOneAndTurnsTheCar) {
    ISMART& ai = wallAhead("NormalCar", {{"Restart", true}});
    frames(249);
    EXPECT_EQ(ai.stuckCount(), 1000);
    const float before = obj("Car").transform().eulerAngles().y;
    frames(1);
    EXPECT_EQ(ai.stuckCount(), 3); // cleared at 1001 in the first pass, then three more hits
    const float turned = engine::math::deltaAngle(before, obj("Car").transform().eulerAngles().y);
    EXPECT_NEAR(turned, 90 * 0.02f, 1e-3);
}

// BackOffAfter: held that long by what is ahead, the car backs away slowly while its rear is
// clear, and not at all with something close behind it.
TEST_F(StuckCounter, BacksOffAfterWaitingOnlyIntoFreeRoom) {
    for (bool wallBehind : {false, true}) {
        world.loadSceneFileNow(SKYBUS_TESTS_DIR "/traffic/empty.json");
        Json objects = {floor(), road("Road", {{0, 1, -300}, {0, 1, 200}, {0, 1, 300}}),
                        box("Wall", {0, 0.5f, 4}, {6, 2, 0.5f}, 8),
                        car("TrafficCar", "Car", {0, 0.6f, 0}, 0,
                            {{"Waypoints", "Road"},
                             {"HitLayer", 1 << 8},
                             {"Restart", true},
                             {"StackTime", 150},
                             {"AngleStack", 0},
                             {"BackOffAfter", 2}})};
        if (wallBehind) objects.push_back(box("Behind", {0, 0.5f, -4}, {6, 2, 0.5f}, 8));
        build(objects);
        run(1.5f, 1.0f / 60);
        const float before = obj("Car").transform().position().z;
        run(2, 1.0f / 60);
        const float moved = obj("Car").transform().position().z - before;
        if (wallBehind) EXPECT_NEAR(moved, 0, 0.05f);
        else EXPECT_LT(moved, -0.3f);
        EXPECT_GT(obj("Car").transform().position().z, -1.9f) << "backed into the room behind it";
    }
}

TEST_F(StuckCounter, WithoutRaysTheCarOnlyBrakes) {
    ISMART& ai = wallAhead("Truck");
    frames(99);
    EXPECT_EQ(ai.stuckCount(), 400);
    EXPECT_TRUE(ai.Brake);
    for (size_t w = 0; w < 4; ++w) {
        EXPECT_GE(wheelOf(ai, w).motorTorque, 0);
        EXPECT_EQ(wheelOf(ai, w).brakeTorque, 7500);
    }
    // nothing ahead any more (the wall goes at the end of the next frame): Brake clears and
    // the counter keeps its value
    world.destroy(obj("Wall"));
    frames(2);
    EXPECT_FALSE(ai.Brake);
    EXPECT_FALSE(ai.rayHit(0));
    EXPECT_EQ(ai.stuckCount(), 404);
}

} // namespace
} // namespace traffic_test
