// Wheel colliders driving a 6 t bus through the real Bullet world: direction of drive and
// steer, brakes with and without motor torque, wheel rpm, rest, triggers under the wheels.

#include "physics_fixture.h"

namespace physicstest {

namespace {
constexpr float kPi = 3.14159265f;
float expectedRpm(float speed, float radius) { return speed / (2 * kPi * radius) * 60; }
} // namespace

class VehicleTest : public PhysicsTest {
protected:
    /// The bus settled on its springs, then rolling forward at `speed` m/s.
    Bus rolling(float speed) {
        Bus b = bus();
        simulate(1);
        b.rb->setVelocity(Vec3(0, 0, speed));
        w.step(0.02f);
        return b;
    }
};

TEST_F(VehicleTest, BusStandsOnItsWheelsAndNeverSleeps) {
    Bus b = bus();
    simulate(5); // dropped 0.5 m onto its springs: a few bounces, then still
    EXPECT_EQ(physics().vehicleCount(), 1);
    const Vec3 rest = b.root->transform().position();
    for (WheelCollider* wc : b.wheels) {
        EXPECT_TRUE(wc->isGrounded());
        Vec3 p;
        Quat q;
        wc->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, 0.5f, 0.03f) << wc->gameObject().name(); // wheel centre one radius up
        EXPECT_NEAR(std::abs(p.x), 1.1f, 0.01f);
    }
    EXPECT_GT(rest.y, 0.5f); // the shell rides on the springs, off the floor
    // No creeping at rest, and still awake after a long stand.
    simulate(10);
    EXPECT_LT(glm::distance(b.root->transform().position(), rest), 0.01f);
    EXPECT_LT(glm::length(b.rb->velocity()), 0.01f); // a speedometer reads 0 km/h
    EXPECT_FALSE(b.rb->IsSleeping());
    for (WheelCollider* wc : b.wheels) EXPECT_NEAR(wc->rpm(), 0, 0.5f);
    b.driver->motor = 2000;
    simulate(1);
    EXPECT_GT(forwardSpeed(b), 0.5f);
}

TEST_F(VehicleTest, RearMotorTorqueDrivesTowardPlusZ) {
    Bus b = bus();
    simulate(1);
    b.driver->motor = 3000; // 6 kN per rear wheel: about 2 m/s²
    simulate(4);
    const Vec3 p = b.root->transform().position();
    EXPECT_GT(p.z, 10);
    EXPECT_NEAR(p.x, 0, 0.1f);
    EXPECT_GT(b.rb->velocity().z, 6);
    EXPECT_LT(b.rb->velocity().z, 10);
}

TEST_F(VehicleTest, PositiveSteerTurnsTowardPlusX) {
    for (float steer : {20.0f, -20.0f}) {
        SCOPED_TRACE(steer);
        Bus b = rolling(8);
        b.driver->motor = 1000;
        b.driver->steer = steer;
        simulate(2);
        const Vec3 forward = b.root->transform().forward();
        const Vec3 p = b.root->transform().position();
        if (steer > 0) {
            EXPECT_GT(p.x, 1.5f);
            EXPECT_GT(forward.x, 0.3f);
        } else {
            EXPECT_LT(p.x, -1.5f);
            EXPECT_LT(forward.x, -0.3f);
        }
        // The steered wheels' pose turns with them: the axle, seen from the bus, is turned
        // by the steer angle (the spin about the axle leaves it alone).
        Vec3 wp;
        Quat wq;
        b.wheels[0]->GetWorldPose(wp, wq);
        const Vec3 axle = glm::inverse(b.root->transform().rotation()) * (wq * Vec3(1, 0, 0));
        EXPECT_NEAR(axle.z, -std::sin(steer * kPi / 180), 0.01f);
        w.destroyImmediate(*b.root);
    }
}

TEST_F(VehicleTest, BrakeTorqueStopsTheBusEvenWithMotorTorqueApplied) {
    struct Case {
        const char* what;
        float motor;
    };
    for (const Case& c : {Case{"coasting", 0}, Case{"gas held", 2000}}) {
        SCOPED_TRACE(c.what);
        Bus b = rolling(15);
        const float z0 = b.root->transform().position().z;
        b.driver->brake = 15000;
        b.driver->motor = c.motor;
        ASSERT_TRUE(simulateUntil(4, [&] { return std::abs(forwardSpeed(b)) < 0.05f; }));
        EXPECT_LT(b.root->transform().position().z - z0, 12); // a few metres
        EXPECT_GT(b.root->transform().position().z - z0, 4);  // not a wall either
        simulate(2);                                          // held: the brake beats the motor
        EXPECT_LT(std::abs(forwardSpeed(b)), 0.05f);
        w.destroyImmediate(*b.root);
    }
}

TEST_F(VehicleTest, LightBrakeOnTwoWheelsOnlySlows) {
    Bus coast = rolling(15);
    simulate(2);
    const float coasted = forwardSpeed(coast);
    w.destroyImmediate(*coast.root);

    Bus b = rolling(15);
    b.driver->brake = 250;
    b.driver->brakedWheels = 2;
    simulate(2);
    const float braked = forwardSpeed(b);
    EXPECT_LT(braked, coasted - 0.1f);
    EXPECT_GT(braked, 12);
    EXPECT_LT(coasted, 15); // rolling resistance: a bus does not coast for ever
    EXPECT_GT(coasted, 14);
}

TEST_F(VehicleTest, WheelRpmFollowsSpeedAndDirection) {
    Bus b = bus();
    simulate(1);
    b.driver->motor = 3000;
    simulate(3);
    b.driver->motor = 0; // roll on at a near steady speed
    simulate(0.5f);
    const float v = forwardSpeed(b);
    ASSERT_GT(v, 4);
    for (WheelCollider* wc : b.wheels)
        EXPECT_NEAR(wc->rpm(), expectedRpm(v, 0.5f), expectedRpm(v, 0.5f) * 0.03f) << wc->gameObject().name();

    // Reversing hard: negative rpm of the same size.
    b.driver->motor = -6000;
    ASSERT_TRUE(simulateUntil(10, [&] { return forwardSpeed(b) < -5; }));
    const float back = forwardSpeed(b);
    for (WheelCollider* wc : b.wheels) {
        EXPECT_LT(wc->rpm(), 0);
        EXPECT_NEAR(wc->rpm(), expectedRpm(back, 0.5f), std::abs(expectedRpm(back, 0.5f)) * 0.05f);
    }
}

TEST_F(VehicleTest, KinematicBusHoldsItsWheelsStill) {
    Bus b = rolling(10);
    b.rb->setKinematic(true);
    b.driver->motor = 3000;
    const Vec3 held = b.root->transform().position();
    simulate(1);
    EXPECT_LT(glm::distance(b.root->transform().position(), held), 1e-4f);
    for (WheelCollider* wc : b.wheels) EXPECT_EQ(wc->rpm(), 0);
    // Released, it drives off again.
    b.rb->setKinematic(false);
    simulate(2);
    EXPECT_GT(forwardSpeed(b), 1);
}

TEST_F(VehicleTest, TriggerUnderTheWheelsDoesNotHideTheGround) {
    GameObject& zone = trigger("PickUp", Vec3(0, 1, 0), Vec3(8, 2, 14)); // up to the shell
    Bus b = bus();
    simulate(2);
    Vec3 p;
    Quat q;
    b.wheels[2]->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "PickUp.Enter(Bus)"), 1);
    (void)zone;
}

TEST_F(VehicleTest, WheelRaysSkipTheirOwnBodyAndClimbWhatIsUnder) {
    // A wide box on the bus's own body reaches below the wheels: the wheel rays skip it.
    Bus b = bus();
    GameObject& skirt = w.createObject("Skirt");
    skirt.transform().SetParent(&b.root->transform(), false);
    skirt.transform().setLocalPosition(Vec3(0, -0.4f, 0));
    skirt.AddComponent<BoxCollider>()->setSize(Vec3(4, 0.1f, 2));
    simulate(2);
    for (WheelCollider* wc : b.wheels) EXPECT_TRUE(wc->isGrounded());
    const float rideHeight = b.root->transform().position().y;
    // Over a plate on the road, the front wheels rise by its height.
    GameObject& ramp = box("Plate", Vec3(0, 0.1f, 10), Vec3(6, 0.2f, 2), 0);
    (void)ramp;
    b.driver->motor = 1500;
    ASSERT_TRUE(simulateUntil(6, [&] { return b.root->transform().position().z > 6.6f; }));
    Vec3 p;
    Quat q;
    b.wheels[0]->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.7f, 0.06f);
    EXPECT_GT(rideHeight, 0.5f);
}

enum class Substeps { Default, SetBeforeTheVehicleIsBuilt, SetWhileItDrives };
struct DriveEnd {
    Vec3 position{0};
    float speed = 0;
};

/// A bus in a world of its own: 1 s to settle on its springs, then 3 s at full torque. Each run
/// starts from the same state, so two runs with the same settings end bit for bit alike.
DriveEnd freshDrive(Substeps when) {
    PhysicsScene scene;
    PhysicsScene::Bus b = scene.bus();
    if (when == Substeps::SetBeforeTheVehicleIsBuilt) b.wheels[0]->ConfigureVehicleSubsteps(5, 12, 15);
    scene.simulate(1);
    if (when == Substeps::SetWhileItDrives) b.wheels[2]->ConfigureVehicleSubsteps(5, 12, 15);
    b.driver->motor = 3000;
    scene.simulate(3);
    return {b.root->transform().position(), PhysicsScene::forwardSpeed(b)};
}

TEST_F(VehicleTest, SubstepSettingIsKeptAndDrivesTheSame) {
    const DriveEnd plain = freshDrive(Substeps::Default);
    EXPECT_EQ(freshDrive(Substeps::Default).position, plain.position) << "runs are repeatable";
    EXPECT_GT(plain.speed, 4);
    for (Substeps when : {Substeps::SetBeforeTheVehicleIsBuilt, Substeps::SetWhileItDrives}) {
        SCOPED_TRACE(static_cast<int>(when));
        const DriveEnd split = freshDrive(when);
        // The finer steps reach the vehicle (the drive is not bit for bit the plain one), and
        // the bus drives the same within a hand's breadth.
        EXPECT_NE(split.position, plain.position) << "the setting did not reach the vehicle";
        EXPECT_NEAR(split.speed, plain.speed, 0.2f);
        EXPECT_LT(glm::distance(split.position, plain.position), 0.3f);
    }
}

} // namespace physicstest

namespace physicstest {

TEST_F(VehicleTest, AParkedBusStaysStillOnAVeryLargeFloor) {
    // Level floors are kilometres wide; wheel rays against such a box must stay exact.
    w.destroyImmediate(*floor);
    floor = &box("BigFloor", Vec3(0, -0.5f, 0), Vec3(2000, 1, 2000), 0);
    Bus b = bus(Vec3(300, 0, -400));
    simulate(5);
    const Vec3 rest = b.root->transform().position();
    float highest = rest.y, lowest = rest.y;
    for (int i = 0; i < 250; ++i) {
        simulate(0.02f);
        highest = std::max(highest, b.root->transform().position().y);
        lowest = std::min(lowest, b.root->transform().position().y);
    }
    EXPECT_LT(highest - lowest, 0.01f);
    EXPECT_LT(glm::distance(b.root->transform().position(), rest), 0.02f);
}

} // namespace physicstest
