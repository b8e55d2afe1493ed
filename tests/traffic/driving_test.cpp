// Traffic cars on real physics: following a closed road, parking, braking for and backing away
// from an obstacle across the road, and the police chase.

#include "tests/traffic/traffic_fixture.h"

#include <algorithm>

#include "engine/physics/rigidbody.h"

namespace traffic_test {
namespace {

/// A closed block-round road (the drivers steer by the goal's lateral offset in metres as
/// degrees, so roads are long straights between corner points), 1 m above the ground: a square of side 2 x `half` with
/// its corners cut by `cut`, points every `step` m or less along the sides, driven counter-clockwise seen from above;
/// point 0 at (half, 1, -half + cut) heading +Z.
std::vector<Vec3> block(float half, float cut, float step) {
    const Vec3 corners[8] = {{half, 1, -half + cut},  {half, 1, half - cut},  {half - cut, 1, half},
                             {-half + cut, 1, half},  {-half, 1, half - cut}, {-half, 1, -half + cut},
                             {-half + cut, 1, -half}, {half - cut, 1, -half}};
    std::vector<Vec3> p;
    for (int i = 0; i < 8; ++i) {
        const Vec3 a = corners[i], b = corners[(i + 1) % 8];
        const int n = std::max(1, static_cast<int>(std::ceil(engine::math::distance(a, b) / step)));
        for (int k = 0; k < n; ++k) p.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
    }
    return p;
}

/// Distance in the ground plane from `p` to the closed polyline.
float distanceToLoop(const Vec3& p, const std::vector<Vec3>& loop) {
    float best = 1e9f;
    for (size_t i = 0; i < loop.size(); ++i) {
        const Vec3 a{loop[i].x, 0, loop[i].z};
        const Vec3 b{loop[(i + 1) % loop.size()].x, 0, loop[(i + 1) % loop.size()].z};
        const Vec3 q{p.x, 0, p.z};
        const Vec3 ab = b - a;
        const float t = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, engine::math::distance(q, a + ab * t));
    }
    return best;
}

struct LoopCase {
    const char* prefab;
    float seconds;
};

class LoopDrive : public TrafficFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopDrive, FollowsAClosedRoadUprightAndNearIt) {
    const LoopCase c = GetParam();
    const std::vector<Vec3> loop = block(45, 0.5f, 100);
    // Starts at point 0 heading along the loop (+Z there).
    build({floor(), road("Road", loop), car(c.prefab, "Car", {45, 0.6f, -40})});
    ISMART& ai = driver("Car");
    engine::Transform& t = obj("Car").transform();

    float worst = 0, lowestUp = 1, travelled = 0;
    int laps = 0, last = ai.currentWaypoint;
    Vec3 prev = t.position();
    const int total = static_cast<int>(c.seconds / 0.02f);
    for (int i = 0; i < total; ++i) {
        world.step(0.02f);
        if (i > 100) worst = std::max(worst, distanceToLoop(t.position(), loop));
        lowestUp = std::min(lowestUp, t.up().y);
        travelled += engine::math::distance(prev, t.position());
        prev = t.position();
        if (ai.currentWaypoint < last && ai.currentWaypoint <= 1) ++laps;
        last = ai.currentWaypoint;
    }
    EXPECT_GT(laps, 0) << c.prefab << " travelled " << travelled << " m";
    EXPECT_LT(worst, 8.0f) << c.prefab;
    EXPECT_GT(lowestUp, 0.8f) << c.prefab << " tipped over";
    EXPECT_FALSE(ai.Parking);
    EXPECT_EQ(errorLines(), 0);
}

INSTANTIATE_TEST_SUITE_P(Prefabs, LoopDrive, ::testing::Values(LoopCase{"TrafficCar", 120}, LoopCase{"Truck", 60}),
                         [](const auto& info) { return std::string(info.param.prefab); });

// A box across a straight road: the car stops short of it; with rays on it then backs away.
TEST_F(TrafficFixture, StopsBeforeABoxAndBacksAwayWhenStuck) {
    build({floor(), road("Road", {{0, 1, 0}, {0, 1, 60}, {0, 1, 120}}), box("Wall", {0, 1, 40}, {8, 2, 1}, 8),
           car("TrafficCar", "Car", {0, 0.6f, 2}, 0, {{"HitLayer", 1 << 8}})});
    ISMART& ai = driver("Car");
    engine::Transform& t = obj("Car").transform();
    float nearest = 0, reversedBy = 0;
    bool sawReverse = false;
    for (int i = 0; i < 50 * 40; ++i) {
        world.step(0.02f);
        nearest = std::max(nearest, t.position().z);
        if (wheelOf(ai, 0).motorTorque == ISMART::kReverseTorque) sawReverse = true;
        reversedBy = std::max(reversedBy, nearest - t.position().z);
    }
    EXPECT_LT(nearest, 40 - 0.5f - 2.1f) << "the front touched the wall";
    EXPECT_GT(nearest, 25.0f) << "never got near the wall";
    EXPECT_TRUE(sawReverse);
    EXPECT_GT(reversedBy, 1.0f) << "did not back away";
}

TEST_F(TrafficFixture, TruckOnlyBrakesForABox) {
    build({floor(), road("Road", {{0, 1, 0}, {0, 1, 60}, {0, 1, 120}}), box("Wall", {0, 1, 40}, {8, 2, 1}, 8),
           car("Truck", "Car", {0, 0.8f, 2}, 0, {{"HitLayer", 1 << 8}})});
    ISMART& ai = driver("Car");
    engine::Transform& t = obj("Car").transform();
    float nearest = 0, minMotor = 0;
    for (int i = 0; i < 50 * 40; ++i) {
        world.step(0.02f);
        nearest = std::max(nearest, t.position().z);
        for (size_t w = 0; w < 4; ++w) minMotor = std::min(minMotor, wheelOf(ai, w).motorTorque);
    }
    EXPECT_LT(nearest, 40 - 0.5f - 3.5f);
    EXPECT_GT(ai.stuckCount(), ISMART::kReverseAt);
    EXPECT_GE(minMotor, 0.0f);
    EXPECT_LT(nearest - t.position().z, 0.5f) << "a truck never reverses";
}

// A police car patrolling its road turns off to an "Enemy" that comes within 25 m.
TEST_F(TrafficFixture, PoliceCarChasesAnEnemyThatComesNear) {
    build({floor(),
           road("Road", {{0, 1, 0}, {0, 1, 100}, {0, 1, 200}}),
           car("PoliceCar", "Police", {0, 0.6f, 2}),
           {{"name", "Robber"}, {"tag", "Enemy"}, {"position", {60, 0.5f, 40}}}});
    ISMART& ai = driver("Police");
    engine::GameObject& bar = obj("Police/LightBar");
    EXPECT_FALSE(bar.activeSelf());
    run(4);
    EXPECT_FALSE(ai.policeAddons.Chase);
    EXPECT_EQ(ai.configuredTorque(), 350);
    EXPECT_FALSE(bar.activeSelf());
    // The robber comes close, to the car's right.
    engine::Transform& robber = obj("Robber").transform();
    const Vec3 p = obj("Police").transform().position();
    robber.setPosition(p + Vec3(15, 0, 10));
    run(0.1f);
    EXPECT_TRUE(ai.policeAddons.Chase);
    EXPECT_TRUE(bar.activeInHierarchy());
    const float before = engine::math::distance(obj("Police").transform().position(), robber.position());
    run(3);
    const float after = engine::math::distance(obj("Police").transform().position(), robber.position());
    EXPECT_LT(after, before - 3);
    EXPECT_GT(ai.angle, 0.0f); // steering toward the right
}

} // namespace
} // namespace traffic_test

namespace traffic_test {
namespace {

// What the player sees of the wheels: after every frame each tyre mesh sits at its wheel's pose
// as the last wheel pass found it. On a car steering into a corner that is the pose the frame
// ends with. A Restart turn in the last pass comes after the meshes were placed, so that frame
// the meshes are left one turn behind, carried round with the car (a turn in any earlier pass
// is caught up by the last one).
TEST_F(TrafficFixture, WheelMeshesSitAtTheirWheelsPoseAsTheLastPassFoundIt) {
    build({floor(), road("Road", {{0, 1, -200}, {15, 1, 20}, {30, 1, 40}, {80, 1, 60}}),
           car("TrafficCar", "Car", {0, 0.6f, 0}, 0, {{"Waypoints", "Road"}}),
           // held 3 m before a wall: blocked every pass, so Restart turns it every 7 passes,
           // in a different pass of the frame each time
           box("Wall", {-40, 0.5f, 3}, {6, 2, 0.5f}, 8),
           car("TrafficCar", "Stuck", {-40, 0.5f, 0}, 0, {{"Restart", true}, {"StackTime", 6}, {"HitLayer", 1 << 8}},
               {{"isKinematic", true}})});
    for (const char* name : {"Car", "Stuck"}) {
        ISMART& ai = driver(name);
        ASSERT_EQ(ai.m_Wheels.size(), 4u) << name;
    }
    bool turned = false;
    int lastPassTurns = 0;
    float steered = 0;
    const engine::Quat stuckStart = obj("Stuck").transform().rotation();
    for (int f = 0; f < 90; ++f) {
        world.step(0.02f);
        for (const char* name : {"Car", "Stuck"}) {
            ISMART& ai = driver(name);
            for (size_t w = 0; w < 4; ++w) {
                engine::WheelCollider& wc = wheelOf(ai, w);
                engine::Transform* mesh = wc.transform().GetChild(0);
                ASSERT_NE(mesh, nullptr);
                Vec3 pos;
                engine::Quat rot;
                wc.GetWorldPose(pos, rot);
                const bool turnedInLastPass = &ai == &driver("Stuck") && ai.stuckCount() == 0;
                const float off = engine::math::angle(mesh->rotation(), rot);
                if (turnedInLastPass) {
                    EXPECT_NEAR(off, 90 * 0.02f, 1e-2f) << name << " wheel " << w << " frame " << f;
                    continue;
                }
                EXPECT_LT(engine::math::distance(mesh->position(), pos), 1e-4f)
                    << name << " wheel " << w << " frame " << f;
                // degrees; the angle of two equal float rotations reads 0.04 or 0.06 now and then
                EXPECT_LT(off, 0.1f) << name << " wheel " << w << " frame " << f;
            }
        }
        steered = std::max(steered, std::abs(driver("Car").angle));
        lastPassTurns += driver("Stuck").stuckCount() == 0;
        turned = turned || engine::math::angle(obj("Stuck").transform().rotation(), stuckStart) > 1;
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(steered, 1.0f);    // it did steer
    EXPECT_TRUE(turned);         // Restart did turn the held car
    EXPECT_GT(lastPassTurns, 2); // several times in the last pass
}

} // namespace
} // namespace traffic_test
