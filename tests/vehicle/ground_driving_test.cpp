// The bus's car mode on the test floor: the input rules of NewCarController, read back from the
// wheels, and what they do to the bus through the real physics.

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/NewCarController.h"
#include "vehicle/tyreRotationScript.h"

namespace vehicle_test {
namespace {

using engine::Vec3;
using engine::WheelCollider;

/// Records the rear wheels' torques as the physics step sees them: it is enabled after the
/// bus, so its FixedUpdate runs after NewCarController's and before the world advances.
struct StepProbe : engine::Component {
    static constexpr engine::NoFields reflect{};
    static inline std::vector<std::pair<float, float>> seen; // (motor, brake) of RL
    engine::Ref<WheelCollider> wheel;
    void FixedUpdate() override {
        if (WheelCollider* w = wheel.get()) seen.emplace_back(w->motorTorque, w->brakeTorque);
    }
};

class GroundDriving : public VehicleFixture {
protected:
    GroundDriving() {
        loadDrive();
        run(1); // settle on the springs
    }
    NewCarController& car() { return get<NewCarController>("Bus"); }
    WheelCollider& wheel(const char* w) { return get<WheelCollider>(std::string("Bus/Wheels/") + w); }
    engine::Transform& mesh(const char* w) { return obj(std::string("Bus/WheelMeshes/") + w).transform(); }
    engine::Transform& bus() { return obj("Bus").transform(); }
    engine::Rigidbody& body() { return get<engine::Rigidbody>("Bus"); }
    /// Speed along the bus's own forward axis.
    float forwardSpeed() { return glm::dot(body().velocity(), bus().forward()); }
};

TEST_F(GroundDriving, StartTakesTheBodyAndItsCentreOfMass) {
    EXPECT_EQ(car().rb.get(), &body());
    EXPECT_FALSE(body().isKinematic());
    EXPECT_EQ(body().centerOfMass(), obj("Bus/CentreOfMass").transform().localPosition());
}

TEST_F(GroundDriving, ButtonsSetTorqueAndSteerInOneStep) {
    struct Case {
        std::vector<const char*> held;
        float rearTorque; // RL and RR
        float steer;      // FL and FR after one 0.02 s step from 0
    };
    // held buttons                   rear torque  steer (80 deg/s x 0.02 s)
    const Case cases[] = {
        {{}, 0, 0},           {{"Gas"}, 700, 0},    {{"Reverse"}, -700, 0},       {{"Gas", "Reverse"}, 700, 0},
        {{"Right"}, 0, 1.6f}, {{"Left"}, 0, -1.6f}, {{"Left", "Right"}, 0, 1.6f}, {{"Reverse", "Left"}, -700, -1.6f},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const char* b : c.held) name += std::string(b) + " ";
        SCOPED_TRACE(name.empty() ? "nothing" : name);
        input().releaseAll();
        for (const char* w : {"FL", "FR", "RL", "RR"}) {
            wheel(w).steerAngle = 0;
            wheel(w).motorTorque = 123; // must be overwritten (or zeroed) by the step
        }
        for (const char* b : c.held) hold(b);
        world.step(0.02f);
        EXPECT_FLOAT_EQ(wheel("RL").motorTorque, c.rearTorque);
        EXPECT_FLOAT_EQ(wheel("RR").motorTorque, c.rearTorque);
        // The front wheels never drive: zeroed when nothing drives, left alone otherwise.
        EXPECT_FLOAT_EQ(wheel("FL").motorTorque, c.rearTorque == 0 ? 0.0f : 123.0f);
        EXPECT_NEAR(wheel("FL").steerAngle, c.steer, 1e-4);
        EXPECT_NEAR(wheel("FR").steerAngle, c.steer, 1e-4);
    }
}

TEST_F(GroundDriving, SteeringReachesTheLockAndReturnsToCentreIn0133s) {
    hold("Right");
    run(0.3f); // 80 deg/s: 0.25 s to the lock
    EXPECT_FLOAT_EQ(wheel("FL").steerAngle, 20);
    EXPECT_FLOAT_EQ(wheel("FR").steerAngle, 20);
    hold("Right", false);
    run(0.12f); // 6 steps x 3 degrees
    EXPECT_NEAR(wheel("FL").steerAngle, 2, 1e-3);
    world.step(0.02f); // 0.14 s > 20/150: at centre, not past it
    EXPECT_FLOAT_EQ(wheel("FL").steerAngle, 0);
    EXPECT_FLOAT_EQ(wheel("FR").steerAngle, 0);
}

TEST_F(GroundDriving, EachFrontWheelMovesFromItsOwnAngle) {
    wheel("FL").steerAngle = -5;
    wheel("FR").steerAngle = 19;
    hold("Right");
    world.step(0.02f);
    EXPECT_NEAR(wheel("FL").steerAngle, -3.4f, 1e-4);
    EXPECT_FLOAT_EQ(wheel("FR").steerAngle, 20);
}

TEST_F(GroundDriving, SteeringWheelModeSettlesAtTenDegrees) {
    struct Case {
        const char* button; // held with the wheel at full right
        float settles;
    };
    // The wheel acts last in every step, so it wins against the buttons too.
    const Case cases[] = {{nullptr, 10}, {"Right", 10}, {"Left", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "no button");
        input().releaseAll();
        car().thisController = NewCarController::ControllerType::steering;
        input().setAxis("SteeringWheel", "Horizontal", 1);
        if (c.button) hold(c.button);
        run(1);
        EXPECT_NEAR(wheel("FL").steerAngle, c.settles, 1e-3);
        EXPECT_NEAR(wheel("FR").steerAngle, c.settles, 1e-3);
    }
}

TEST_F(GroundDriving, SteeringWheelModeFollowsTheWheelBothWays) {
    car().thisController = NewCarController::ControllerType::steering;
    input().setAxis("SteeringWheel", "Horizontal", -0.5f);
    run(0.02f * 2); // 150 deg/s: 3 degrees a step towards -5
    EXPECT_NEAR(wheel("FL").steerAngle, -5, 1e-4);
    input().setAxis("SteeringWheel", "Horizontal", 0);
    world.step(0.02f);
    EXPECT_NEAR(wheel("FL").steerAngle, -2, 1e-4); // back towards centre at the wheel's rate
    world.step(0.02f);
    EXPECT_FLOAT_EQ(wheel("FR").steerAngle, 0);
}

// Tilt mode: the lean of the phone (Input's "Tilt" axis) steers to the button lock of 20
// degrees, both ways, and back to centre when held straight; a held steer button has the say.
TEST_F(GroundDriving, TiltModeSteersByTheLeanOfThePhone) {
    struct Case {
        const char* label;
        float lean;         // degrees, the right edge down
        const char* button; // held as well
        float settles;
    };
    // label                        lean  button   wheels
    const Case cases[] = {
        {"full right", 40, nullptr, 20},  {"full left", -40, nullptr, -20},
        {"held straight", 0, nullptr, 0}, {"inside the neutral zone", 3, nullptr, 0},
        {"half way", 17, nullptr, 10},    {"a button wins", 40, "Left", -20},
    };
    car().thisController = NewCarController::ControllerType::tilt;
    input().setTiltEnabled(true);
    const auto up = [](float lean) { // landscape, top to the right, held upright
        const float r = lean * 3.14159265f / 180;
        return Vec3(-std::cos(r), -std::sin(r), 0);
    };
    input().tilt().setReading(up(0), 270);
    input().tilt().calibrate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        input().releaseAll();
        input().tilt().setReading(up(c.lean), 270);
        if (c.button) hold(c.button);
        run(1);
        EXPECT_NEAR(wheel("FL").steerAngle, c.settles, 1e-3);
        EXPECT_NEAR(wheel("FR").steerAngle, c.settles, 1e-3);
    }
    input().setTiltEnabled(false);
}

TEST_F(GroundDriving, ButtonModeIgnoresTheSteeringWheel) {
    input().setAxis("SteeringWheel", "Horizontal", 1);
    run(0.5f);
    EXPECT_FLOAT_EQ(wheel("FL").steerAngle, 0);
}

TEST_F(GroundDriving, BrakeWithGasCarriesBothTorquesInTheStep) {
    engine::GameObject& probeObj = world.createObject("Probe");
    engine::Registry::get().addOnce<StepProbe>("TestStepProbe");
    probeObj.AddComponent<StepProbe>()->wheel = &wheel("RL");
    StepProbe::seen.clear();

    hold("Gas");
    hold("Brake");
    world.step(0.02f);
    world.step(0.02f);
    // After the frame: the hand brake on all four, the rear drive zeroed by the frame...
    for (const char* w : {"FL", "FR", "RL", "RR"}) EXPECT_FLOAT_EQ(wheel(w).brakeTorque, 15000) << w;
    EXPECT_FLOAT_EQ(wheel("RL").motorTorque, 0);
    EXPECT_TRUE(car().braked);
    // ...but inside the second step the drive was back on top of the brake.
    ASSERT_EQ(StepProbe::seen.size(), 2u);
    EXPECT_FLOAT_EQ(StepProbe::seen[1].first, 700);
    EXPECT_FLOAT_EQ(StepProbe::seen[1].second, 15000);
    EXPECT_EQ(log.count("Brake lagi"), 2); // once per frame held
}

TEST_F(GroundDriving, BrakeReleaseClearsOnTheStepAfterTheNextFrame) {
    hold("Brake");
    world.step(0.02f);
    hold("Brake", false);
    world.step(0.02f); // this frame's step still sees braked from the last frame
    EXPECT_FALSE(car().braked);
    EXPECT_FLOAT_EQ(wheel("FL").brakeTorque, 15000);
    world.step(0.02f);
    for (const char* w : {"FL", "FR", "RL", "RR"}) EXPECT_FLOAT_EQ(wheel(w).brakeTorque, 0) << w;
}

TEST_F(GroundDriving, GasDrivesForwardInTheBussOwnFrame) {
    // Facing +X: "forward" must be the bus's own +Z, not the world's.
    body().setRotation(engine::math::euler(0, 90, 0));
    run(0.5f);
    const Vec3 start = bus().position();
    hold("Gas");
    run(5);
    const Vec3 moved = bus().position() - start;
    EXPECT_GT(moved.x, 10);
    EXPECT_NEAR(moved.z, 0, 0.5);
    const float kmh = forwardSpeed() * 3.6f;
    EXPECT_GT(kmh, 15);
    EXPECT_LT(kmh, 60);
    EXPECT_GT(bus().up().y, 0.99f);
}

TEST_F(GroundDriving, ReverseDrivesBackward) {
    hold("Reverse");
    run(3);
    EXPECT_LT(forwardSpeed(), -2);
}

TEST_F(GroundDriving, FullLockTurnsRightWithoutRollingOver) {
    hold("Gas");
    run(6); // about 30 km/h
    const float before = heading(bus().forward());
    hold("Right");
    float lowestUp = 1;
    for (int i = 0; i < 100; ++i) { // 2 s
        world.step(0.02f);
        lowestUp = std::min(lowestUp, bus().up().y);
    }
    const float turned = engine::math::deltaAngle(before, heading(bus().forward()));
    EXPECT_GT(turned, 30); // positive: to the right
    EXPECT_GT(lowestUp, 0.95f);
    // The rear wheels run at different rates in the bend, and each mesh spins with its own.
    EXPECT_GT(std::abs(wheel("RL").rpm() - wheel("RR").rpm()), 1);
}

TEST_F(GroundDriving, HandBrakeStopsTheBus) {
    hold("Gas");
    run(5);
    ASSERT_GT(forwardSpeed(), 5);
    hold("Gas", false);
    hold("Brake");
    run(3);
    EXPECT_LT(engine::math::length(body().velocity()), 0.1f);
    EXPECT_GT(bus().up().y, 0.99f);
}

/// Degrees the mesh turned about its own axle since `before`.
float spinSince(const engine::Quat& before, const engine::Transform& mesh) {
    const engine::Quat d = glm::inverse(before) * mesh.localRotation();
    const float deg = 2 * std::atan2(d.x, d.w) * engine::math::kRad2Deg;
    return engine::math::deltaAngle(0, deg);
}

TEST_F(GroundDriving, EachWheelMeshSpinsWithItsOwnWheel) {
    hold("Gas");
    run(4);
    hold("Right");
    run(1);
    const engine::Quat rl = mesh("RL").localRotation(), rr = mesh("RR").localRotation();
    world.step(0.02f);
    const float expectRL = wheel("RL").rpm() / 60 * 360 * 0.02f;
    const float expectRR = wheel("RR").rpm() / 60 * 360 * 0.02f;
    ASSERT_GT(std::abs(expectRL - expectRR), 0.1f); // different rates in the bend
    EXPECT_NEAR(spinSince(rl, mesh("RL")), expectRL, 0.01);
    EXPECT_NEAR(spinSince(rr, mesh("RR")), expectRR, 0.01);
}

/// Heading of a wheel mesh's axle in its parent's axes (unchanged by the spin about it).
float meshYaw(const engine::Transform& t) {
    const Vec3 axle = t.localRotation() * engine::math::kRight;
    return std::atan2(-axle.z, axle.x) * engine::math::kRad2Deg;
}

TEST_F(GroundDriving, FrontMeshesTurnBySteerMinusRoll) {
    struct Case {
        float roll;  // mesh's local roll before the frame
        float steer; // of the wheel (held still: no button, driving-free)
        float yaw;   // expected heading of the mesh's axle afterwards
    };
    // roll  steer  yaw
    const Case cases[] = {{0, 12, 12}, {0, -20, -20}, {30, 5, -25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        car().setEnabled(false); // no physics step changes the steer angle...
        mesh("FR").setLocalEulerAngles(Vec3(0, 0, c.roll));
        wheel("FR").steerAngle = c.steer;
        car().Update(); // ...while the frame's mesh step runs once
        EXPECT_NEAR(engine::math::deltaAngle(c.yaw, meshYaw(mesh("FR"))), 0, 0.05);
        car().setEnabled(true);
    }
    // Spinning past 90 degrees of pitch folds the euler angles; the heading still follows.
    hold("Gas");
    hold("Right");
    for (int i = 0; i < 150; ++i) {
        world.step(0.02f);
        ASSERT_NEAR(engine::math::deltaAngle(wheel("FL").steerAngle, meshYaw(mesh("FL"))), 0, 0.05) << i;
    }
}

TEST_F(GroundDriving, DisabledControllerLeavesTheWheelsAsTheyWere) {
    hold("Gas");
    hold("Right");
    run(0.5f);
    car().setEnabled(false);
    input().releaseAll();
    hold("Brake");
    run(0.5f);
    EXPECT_FLOAT_EQ(wheel("RL").motorTorque, 700);
    EXPECT_FLOAT_EQ(wheel("FL").steerAngle, 20);
    EXPECT_FLOAT_EQ(wheel("FL").brakeTorque, 0);
    EXPECT_EQ(log.count("Brake lagi"), 0);
}

TEST_F(VehicleFixture, CarWithoutWheelsReportsOnceAndKeepsRunning) {
    engine::GameObject& o = world.createObject("Bare");
    o.AddComponent<engine::Rigidbody>();
    o.AddComponent<NewCarController>();
    hold("Gas");
    hold("Brake");
    run(0.5f);
    EXPECT_EQ(errorLines(), 1);
    EXPECT_TRUE(o.GetComponent<NewCarController>()->braked);
}

TEST_F(VehicleFixture, TyreSpinsTenDegreesPerFrameWhateverTheFrameTime) {
    engine::GameObject& o = world.createObject("Tyre");
    o.AddComponent<tyreRotationScript>();
    world.step(0.01f);
    world.step(0.2f);
    world.step(0.05f);
    EXPECT_NEAR(o.transform().localEulerAngles().x, 30, 1e-3);
}

} // namespace
} // namespace vehicle_test
