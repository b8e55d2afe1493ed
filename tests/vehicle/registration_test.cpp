// What scene files, button bindings and scheduled calls reach by name.

#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/FlightController.h"

namespace vehicle_test {
namespace {

TEST_F(VehicleFixture, MethodsCalledByName) {
    struct Case {
        const char* type;
        const char* method;
    };
    const Case cases[] = {{"PlayerControls", "FlyButton"},
                          {"PlayerControls", "CarCuttonFn"},
                          {"PlayerControls", "FlyRigidBody"},
                          {"NewCarController", "HandBrake"},
                          {"FlightController", "UpdateFunction"}};
    for (const Case& c : cases) {
        const engine::TypeInfo* t = engine::Registry::get().find(c.type);
        ASSERT_TRUE(t) << c.type;
        EXPECT_TRUE(t->method(c.method)) << c.type << "." << c.method;
    }
    for (const char* type : {"tyreRotationScript", "RCCCarCamera1", "CameraFollow", "FollowController", "CameraOrbit"})
        EXPECT_TRUE(engine::Registry::get().find(type)) << type;
    EXPECT_TRUE(engine::Registry::get().findStatic("FlightController.InstanceFlight"));
}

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
    game::Session fresh(options());
    EXPECT_FALSE(FlightController::InstanceFlight);
}

} // namespace
} // namespace vehicle_test
