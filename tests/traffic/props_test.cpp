// Roads, traffic lights, the police light bar, the simple mover and the police chase rules.

#include "engine/core/json.h"
#include "tests/traffic/traffic_fixture.h"

#include "engine/audio/audio_source.h"
#include "engine/fx/light.h"
#include "traffic/PoliceLights.h"
#include "traffic/TrafficLights.h"
#include "traffic/WayPointss.h"

namespace traffic_test {
namespace {

// --- roads -----------------------------------------------------------------------------------------

TEST_F(TrafficFixture, RoadListsAndTagsItsDirectChildrenOnly) {
    // The helper names a road's points P0, P1 and so on under the road object, which is how the
    // lookups below reach them.
    Json a = road("A", {{0, 1, 0}, {0, 1, 10}, {0, 1, 20}});
    // Hung under P1, this object is a descendant of the road but not a direct child; it must stay
    // out of the three-entry list and keep its default tag.
    a["children"][1]["children"] = Json::array({{{"name", "Grandchild"}}});
    build({a, road("B", {{5, 1, 0}}), road("Empty", {})});
    WayRoad& roadA = *obj("A").GetComponent<WayRoad>();
    ASSERT_EQ(roadA.waypoints.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(roadA.waypoints[static_cast<size_t>(i)].get(), &obj("A/P" + std::to_string(i)).transform());
        EXPECT_EQ(obj("A/P" + std::to_string(i)).tag(), "Way");
    }
    EXPECT_EQ(obj("A/P1/Grandchild").tag(), "Untagged");
    EXPECT_TRUE(obj("Empty").GetComponent<WayRoad>()->waypoints.empty());
    EXPECT_EQ(obj("B/P0").tag(), "Way");
    // InstanceWayPoint is one static shared by all roads, so each road that starts overwrites it.
    // The expected value depends on the array order in build: a road added after "Empty" would
    // take its place here.
    EXPECT_EQ(WayRoad::InstanceWayPoint.get(), obj("Empty").GetComponent<WayRoad>()); // the last to start
}

// --- traffic lights ------------------------------------------------------------------------------------

TEST_F(TrafficFixture, TrafficLightCycle) {
    // The lamps start in the wrong state on purpose: red is inactive, yellow and green are active.
    // The sample at 0 s expects red alone, so it passes only if the component sets all three lamps
    // itself.
    build(
        {{{"name", "Light"},
          {"components",
           Json::array({{{"type", "TrafficLights"}, {"Red", "Light/R"}, {"Yellow", "Light/Y"}, {"Green", "Light/G"}}})},
          {"children", Json::array({{{"name", "R"}, {"active", false}}, {{"name", "Y"}}, {{"name", "G"}}})}}});
    // Times are absolute, and all but the first and 25.05 sit half a second past a whole second,
    // so rounding in the summed steps cannot tip a sample into the next phase. After 21 s green
    // alternates each second until red returns at about 25 s. The last row checks the repeat: 35.5
    // - 25 = 10.5, which is yellow just as in the second row.
    struct Sample {
        float at;
        bool red, yellow, green;
    } samples[] = {
        // at     red    yellow green
        {0, true, false, false},      {10.5f, false, true, false},  {11.5f, false, false, true},
        {21.5f, false, false, false}, {22.5f, false, false, true},  {23.5f, false, false, false},
        {24.5f, false, false, true},  {25.05f, true, false, false}, {35.5f, false, true, false},
    };
    float now = 0;
    for (const auto& s : samples) {
        // Only the time since the previous sample is run, e.g. 11.5 - 10.5 = 1 s, or 20 frames of
        // 0.05 s.
        run(s.at - now, 0.05f);
        now = s.at;
        EXPECT_EQ(obj("Light/R").activeSelf(), s.red) << s.at;
        EXPECT_EQ(obj("Light/Y").activeSelf(), s.yellow) << s.at;
        EXPECT_EQ(obj("Light/G").activeSelf(), s.green) << s.at;
    }
    // Yellow is lit at 35.5 s. Had the 20 s counted, the cycle would stand at 55.5 - 50 = 5.5 s,
    // which is red, so yellow still being lit proves the clock stood still.
    engine::Time::setTimeScale(0); // paused: the cycle holds
    run(20, 0.05f);
    EXPECT_TRUE(obj("Light/Y").activeSelf());
    // The time scale is global, so it is put back for whatever runs next.
    engine::Time::setTimeScale(1);
}

// --- police light bar ----------------------------------------------------------------------------------

TEST_F(TrafficFixture, LightBarFlashesTwelvePhasesAndTogglesWithActive) {
    build({{{"name", "Bar"},
            {"components",
             Json::array({{{"type", "PoliceLights"}, {"RedLights", {"Bar/Red"}}, {"BlueLights", {"Bar/Blue"}}}})},
            {"children", Json::array({{{"name", "Red"}, {"components", Json::array({{{"type", "Light"}}})}},
                                      {{"name", "Blue"}, {"components", Json::array({{{"type", "Light"}}})}}})}},
           {{"name", "Empty"}, {"components", Json::array({{{"type", "PoliceLights"}}})}}});
    PoliceLights& bar = *obj("Bar").GetComponent<PoliceLights>();
    auto* red = obj("Bar/Red").GetComponent<engine::Light>();
    auto* blue = obj("Bar/Blue").GetComponent<engine::Light>();
    ASSERT_NE(bar.audiosource.get(), nullptr); // added on start
    EXPECT_EQ(bar.mode(), PoliceLights::LightsMode::Active);
    // Phase per physics step: each phase lasts 3 steps of 0.02 s at 20 phases per second.
    const bool redOn[13] = {false, true, false, true, false, false, false, false, false, false, false, false, false};
    // Both tables are indexed by phase number, which starts at 1; entry 0 is unused filler.
    const bool blueOn[13] = {false, false, false, false, false, true, false, true, false, false, false, false, false};
    // One full round is 12 phases x 3 steps = 36; the 3 extra steps show phase 12 being followed
    // by phase 1.
    for (int step = 0; step < 36 + 3; ++step) {
        frames(1);
        // Steps 0 to 2 give phase 1, steps 33 to 35 give 11 + 1 = 12, and step 36 gives 12 % 12 +
        // 1 = 1.
        const int phase = step / 3 % 12 + 1;
        ASSERT_EQ(bar.phase(), phase) << step;
        if (phase <= 8) {
            EXPECT_EQ(red->enabled(), redOn[phase]) << phase;
            EXPECT_EQ(blue->enabled(), blueOn[phase]) << phase;
        } else {
            EXPECT_FALSE(red->enabled());
            EXPECT_FALSE(blue->enabled());
        }
        // The siren does not follow the flashing: it stays on through the dark phases too.
        EXPECT_TRUE(bar.audiosource->enabled());
    }
    // Each call flips the bar between on and off; the lamps and siren are checked after the next
    // frame.
    bar.Active();
    frames(1);
    EXPECT_FALSE(bar.audiosource->enabled());
    EXPECT_FALSE(red->enabled());
    EXPECT_FALSE(blue->enabled());
    // Five steps are longer than one 3-step phase, so a counter still running while the bar is off
    // would have to show a different number.
    const int held = bar.phase();
    frames(5);
    EXPECT_EQ(bar.phase(), held);
    bar.Active();
    frames(1);
    EXPECT_TRUE(bar.audiosource->enabled());
    // no lamps at all: only the siren is switched
    EXPECT_TRUE(obj("Empty").GetComponent<engine::AudioSource>()->enabled());
}

// --- simple mover ----------------------------------------------------------------------------------------

TEST_F(TrafficFixture, MoverGlidesPointToPointAndLoops) {
    build({{{"name", "A"}, {"position", {0, 0, 10}}},
           {{"name", "B"}, {"position", {10, 0, 10}}},
           {{"name", "C"}, {"position", {10, 0, 0}}},
           {{"name", "Mover"}, {"components", Json::array({{{"type", "WayPointss"}, {"points", {"A", "B", "C"}}}})}},
           {{"name", "Lone"},
            {"position", {50, 0, 0}},
            {"components", Json::array({{{"type", "WayPointss"}, {"points", {"A"}}}})}},
           {{"name", "Idle"}, {"position", {-5, 0, 0}}, {"components", Json::array({{{"type", "WayPointss"}}})}}});
    WayPointss& m = *obj("Mover").GetComponent<WayPointss>();
    engine::Transform& t = obj("Mover").transform();
    frames(1);
    EXPECT_NEAR(t.position().z, 0.05f, 1e-4); // 2.5 m/s x 0.02 s, facing A
    EXPECT_NEAR(t.forward().z, 1, 1e-4);
    // With the first frame that makes 180 frames x 0.05 m = 9 m. The index is still 0 because a
    // frame tests the distance before it moves, so the arrival is noticed one frame later.
    frames(179); // 9 m in 3.6 s: now within 1 m of A
    EXPECT_NEAR(t.position().z, 9, 1e-3);
    EXPECT_EQ(m.currentIndex(), 0);
    frames(1); // arrival: the index advances and the object stays
    EXPECT_EQ(m.currentIndex(), 1);
    EXPECT_NEAR(t.position().z, 9, 1e-3);
    frames(1); // now it faces B
    // From (0, 0, 9) to B at (10, 0, 10) the direction is (10, 0, 1).
    EXPECT_NEAR(glm::dot(t.forward(), engine::math::normalized({10, 0, 1})), 1, 1e-4);
    std::vector<int> order;
    // 60 s at 2.5 m/s is up to 150 m, while one round A-B-C is about 34 m, so several rounds fit.
    // Only changes of index are recorded, starting at 1 because the mover is already heading for
    // B.
    for (int i = 0; i < 3000; ++i) {
        frames(1);
        if (order.empty() || order.back() != m.currentIndex()) order.push_back(m.currentIndex());
    }
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 4)), (std::vector<int>{1, 2, 0, 1}));
    // one point: it goes there and stays, index 0; no points: it stays still
    EXPECT_LT(engine::math::distance(obj("Lone").transform().position(), {0, 0, 10}), 1.01f);
    // Lone began about 51 m from A, some 20 s of travel, so it arrived long before this check.
    EXPECT_EQ(obj("Lone").GetComponent<WayPointss>()->currentIndex(), 0);
    EXPECT_EQ(obj("Idle").transform().position(), Vec3(-5, 0, 0));
}

// --- police chase rules (car held still) ----------------------------------------------------------------

class PoliceRules : public TrafficFixture {
protected:
    // Builds the scene with a held police car and two enemies at 100 m and 200 m, beyond the
    // default chase range, so nothing is chased until a test moves one closer. Keys in `extra`
    // replace or extend the car's defaults.
    ISMART& police(Json extra = Json::object()) {
        Json over = {{"Waypoints", "Road"}};
        over.update(extra);
        build({road("Road", {{0, 1, -300}, {0, 1, 200}, {0, 1, 300}}),
               car("PoliceCar", "Police", {0, 0.5f, 0}, 0, over, {{"isKinematic", true}}),
               {{"name", "E1"}, {"tag", "Enemy"}, {"position", {0, 0.5f, 100}}},
               {{"name", "E2"}, {"tag", "Enemy"}, {"position", {0, 0.5f, 200}}}});
        return driver("Police");
    }
    void enemyAt(const char* name, Vec3 p) { obj(name).transform().setPosition(p); }
};

// The steps build on each other, so their order matters: 25 m appears once while chasing and once
// while patrolling, and keeps the current state both times. A chase starts only below 25 m and
// ends only above it.
TEST_F(PoliceRules, PatrolChaseAndTheExactRange) {
    ISMART& ai = police();
    engine::GameObject& bar = obj("Police/LightBar");
    struct Step {
        float distance;
        bool chase;
    } steps[] = {{30, false}, {20, true}, {25, true}, {30, false}, {25, false}, {24.9f, true}};
    for (const auto& s : steps) {
        enemyAt("E1", {0, 0.5f, s.distance});
        frames(1);
        EXPECT_EQ(ai.policeAddons.Chase, s.chase) << s.distance;
        EXPECT_EQ(bar.activeSelf(), s.chase) << s.distance;
        EXPECT_EQ(ai.configuredTorque(), s.chase ? 1000 : 350) << s.distance;
        EXPECT_EQ(ai.brakeTorque, s.chase ? 10000 : 5000) << s.distance;
        EXPECT_EQ(ai.rayMod, s.chase ? ISMART::Rays::Yes : ISMART::Rays::No) << s.distance;
        // Chase torque and brakes equal the SportCar preset, but the speed limit does not rise to
        // that preset's 135.
        EXPECT_EQ(ai.maxSpeed, 40);
        EXPECT_FALSE(ai.Parking);
    }
}

TEST_F(PoliceRules, TargetsTheNearestEnemyAndSteersAtIt) {
    // The wider range keeps the chase going at the distances used below: (-10, 30) is about 32 m
    // away and (60, 10) about 61 m, both past the default 25 m.
    ISMART& ai = police({{"policeAddons", {{"ChaseRange", 100}}}});
    enemyAt("E1", {0, 0.5f, 10});
    enemyAt("E2", {0, 0.5f, 5});
    frames(1);
    // E2 comes after E1 in the scene, so distance and not order decides the target.
    EXPECT_EQ(ai.policeAddons.Target.get(), &obj("E2"));
    EXPECT_FLOAT_EQ(ai.policeAddons.EnemyRange, 5);
    // 30 ahead and 10 to the left; 60 to the right clamps at 45
    enemyAt("E2", {-10, 0.5f, 30});
    // Moved far off so that E2 remains the nearest.
    enemyAt("E1", {0, 0.5f, 500});
    frames(2);
    // The sideways offset in metres is used directly as degrees: 10 m left gives -10, not the true
    // bearing of about -18.
    EXPECT_FLOAT_EQ(ai.angle, -10);
    enemyAt("E2", {60, 0.5f, 10});
    frames(2);
    EXPECT_FLOAT_EQ(ai.angle, 45);
    EXPECT_TRUE(ai.policeAddons.Target2); // the chase-time point search ran
}

TEST_F(PoliceRules, ParkedPoliceStaysParkedUntilATargetComesInRange) {
    ISMART& ai = police({{"Parking", true}});
    // 40 m is outside the chase range, where a car that is not parked would take up its patrol
    // settings.
    enemyAt("E1", {0, 0.5f, 40});
    frames(3);
    EXPECT_TRUE(ai.Parking);
    EXPECT_FALSE(ai.policeAddons.Chase);
    EXPECT_EQ(ai.configuredTorque(), 100); // the start preset, not patrol
    EXPECT_FALSE(obj("Police/LightBar").activeSelf());
    enemyAt("E1", {0, 0.5f, 20});
    // One frame is enough both to release the parking and to begin the chase.
    frames(1);
    EXPECT_FALSE(ai.Parking);
    EXPECT_TRUE(ai.policeAddons.Chase);
}

// The patrol torque of 350 needs an enemy that exists but is out of range, as in the 30 m step of
// the range test. With none at all neither patrol nor chase settings are applied, and the Police
// preset's 100 remains.
TEST_F(PoliceRules, NoEnemyKeepsTheStartPreset) {
    ISMART& ai = police();
    world.destroy(obj("E1"));
    world.destroy(obj("E2"));
    frames(5);
    EXPECT_FALSE(ai.policeAddons.Chase);
    EXPECT_EQ(ai.configuredTorque(), 100);
}

} // namespace
} // namespace traffic_test
