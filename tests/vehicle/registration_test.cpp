// What the registration of the vehicle classes promises beyond their names (which the scene lint
// and the flight and driving tests reach): required wheels, and statics reset per session.

#include "engine/core/json.h"
#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/FlightController.h"

namespace vehicle_test {
namespace {

TEST_F(VehicleFixture, ACarWithoutItsWheelsIsRejectedByNameAtLoad) {
    const engine::Json scene = engine::Json::parse(R"({"objects": [{"name": "Car", "components": [
        {"type": "Rigidbody"}, {"type": "NewCarController", "thisController": "steering"}]}]})");
    try {
        world.addSceneJson(scene, "car.json");
        FAIL() << "loaded";
    } catch (const engine::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("WheelFL"), std::string::npos) << e.what();
    }
}

TEST_F(VehicleFixture, InstanceFlightIsEmptyAgainInAFreshSession) {
    loadDrive();
    get<FlightController>("Bus").setEnabled(true);
    world.step(0);
    ASSERT_TRUE(FlightController::InstanceFlight);
    game::Session fresh(test::headlessOptions());
    EXPECT_FALSE(FlightController::InstanceFlight);
}

} // namespace
} // namespace vehicle_test
