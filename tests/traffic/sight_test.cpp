// What an AI car's obstacle rays see: every vehicle of both flows and the red light's stop bar,
// from every AI car type, standing as they stand on the road.

#include "engine/core/json.h"
#include "tests/traffic/traffic_fixture.h"

namespace traffic_test {
namespace {

const char* const kObservers[] = {"TrafficCar", "SportsCar", "Truck", "PoliceCar"};

struct Obstacle {
    const char* prefab; // empty: the stop bar of the shipped traffic lights
    float halfLength;   // m, to place its near end 4 m ahead of the observer's origin
    bool ai = false;    // an AI car, parked where it stands
};

const Obstacle kObstacles[] = {
    {"SkybusA", 4.5f},
    {"SkybusB", 4.5f},
    {"RescueCar1", 2.1f},
    {"RescueCar2", 2.1f},
    {"RescueCar3", 2.1f},
    {"RescueCar4", 2.1f},
    {"RescueCar5", 2.1f},
    {"RescueCar6", 2.1f},
    {"TrafficCar", 2.1f, true},
    {"SportsCar", 2.2f, true},
    {"Truck", 3.5f, true},
    {"PoliceCar", 2.2f, true},
    {"", 0.06f},
};

class Sight : public TrafficFixture {};

TEST_F(Sight, EveryCarTypeSeesEveryVehicleAndTheStopBarAhead) {
    for (const char* observer : kObservers) {
        for (const Obstacle& o : kObstacles) {
            const std::string what = o.prefab[0] ? o.prefab : "StopBar";
            world.loadSceneFileNow(SKYBUS_TESTS_DIR "/traffic/empty.json");
            // The observer rests on its wheels, parked; the obstacle's near end is 4 m ahead of
            // its origin (2 m before its nose), inside the 5 m centre ray of a standing car.
            const float ahead = 4 + o.halfLength;
            Json obstacle = o.prefab[0] ? car(o.prefab, "Obstacle", {0, 0.6f, ahead}, 0,
                                              o.ai ? Json{{"Parking", true}} : Json::object())
                                        // as the shipped scenes build it: 0.25 m to 0.7 m above the road
                                        : box("Obstacle", {0, 0.475f, ahead}, {5.6f, 0.45f, 0.12f}, 0, "NotFail");
            build({floor(), road("Road", {{0, 1, 300}, {0, 1, 400}}),
                   car(observer, "Observer", {0, 0.6f, 0}, 0, {{"Waypoints", "Road"}, {"Parking", true}}), obstacle});
            if (engine::GameObject* other = world.findPath("Obstacle"))
                if (auto* body = other->GetComponent<engine::Rigidbody>()) body->setKinematic(false);
            run(1.5f); // both settle on their suspension
            EXPECT_TRUE(driver("Observer").rayHit(0)) << observer << " does not see " << what;
        }
    }
}

} // namespace
} // namespace traffic_test
