// The flight model on a free body, and the switch between car and flight mode on the test bus.

#include <cmath>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "level/GameManager.h"
#include "level/PlayerControls.h"
#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/FlightController.h"

namespace vehicle_test {
namespace {

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;

/// A body without gravity carrying a started FlightController with a 0..5000 throttle.
class FlightModel : public VehicleFixture {
protected:
    FlightModel() {
        engine::GameObject& s = world.createObject("Throttle");
        slider = s.AddComponent<engine::Slider>();
        // The slider clamps its value to its range, so the maximum has to be raised before a test
        // asks for a throttle of 1000.
        slider->setMaxValue(5000);
        engine::GameObject& o = world.createObject("Plane");
        body = o.AddComponent<engine::Rigidbody>();
        body->setUseGravity(false);
        body->setAngularDrag(0);
        flight = o.AddComponent<FlightController>();
        // The two rates differ on purpose, so a pitch of 30 degrees in one second shows which of
        // them drives the pitch.
        flight->RotationSpeed = 30;
        flight->RotationSpeed1 = 45;
        flight->throttle = slider;
        // A step of zero length runs Start without moving anything. It comes last so that Start
        // sees the throttle and both rates already set.
        world.step(0); // Start
    }
    // A unit vector in world axes, so its y is the sine of the pitch angle.
    Vec3 nose() { return body->rotation() * math::kForward; }
    engine::Slider* slider;
    engine::Rigidbody* body;
    FlightController* flight;
};

// Start is what fills both. A controller that has never been enabled leaves them empty, which the
// mode switch tests rely on.
TEST_F(FlightModel, StartRegistersTheInstanceAndTakesTheBody) {
    EXPECT_EQ(FlightController::InstanceFlight.get(), flight);
    EXPECT_EQ(flight->_rigidBody.get(), body);
}

TEST_F(FlightModel, ThrottleApproachesByTwoPerStep) {
    slider->setValue(100);
    run(0.2f); // 10 steps
    EXPECT_FLOAT_EQ(flight->AmbientSpeed, 20);
    // 50 more steps could add 100 to the 20 already reached, so the value has to stop at the
    // target of 100.
    run(1);
    EXPECT_FLOAT_EQ(flight->AmbientSpeed, 100); // no overshoot
    // Per step, not per second: a frame of 0.1 s has 5 steps and moves it by 10.
    slider->setValue(0);
    world.step(0.1f);
    EXPECT_FLOAT_EQ(flight->AmbientSpeed, 90);
}

TEST_F(FlightModel, FliesAlongTheNoseAtStepTimesAmbientSpeed) {
    body->setRotation(math::euler(0, 90, 0));
    flight->AmbientSpeed = 1000;
    // Matching the throttle to the current speed keeps the approach from changing it, so the
    // expected speed is 0.02 x 1000 = 20.
    slider->setValue(1000);
    hold("Left"); // no level-out, and a turn: the velocity follows the new nose
    world.step(0.02f);
    const Vec3 v = body->velocity();
    EXPECT_NEAR(math::length(v), 20, 1e-3);
    EXPECT_NEAR(glm::dot(math::normalized(v), nose()), 1, 1e-5);
}

// Each row holds at least one button, because with none held the model levels the body out and
// would blur the effect of the stick.
TEST_F(FlightModel, ButtonsAndStickTurnTheBody) {
    struct Case {
        const char* label;
        std::vector<const char*> held;
        float v, h;  // "Roll" axes
        float climb; // expected sign of the nose's y after 0.5 s
        float turn;  // expected sign of the heading change
    };
    // label             buttons          V  H  climb turn
    const Case cases[] = {
        {"Gas climbs", {"Gas"}, 0, 0, +1, 0},
        {"Brake dives", {"Brake"}, 0, 0, -1, 0},
        {"Left turns left", {"Left"}, 0, 0, 0, -1},
        {"Right turns right", {"Right"}, 0, 0, 0, +1},
        {"Gas over Left", {"Gas", "Left"}, 0, 0, +1, 0},
        {"Left over Brake", {"Left", "Brake"}, 0, 0, 0, -1},
        {"stick up climbs", {"Gas"}, 1, 0, +1, 0},
        {"stick terms cancel", {"Right"}, 1, 1, 0, +1},
        {"stick sideways dives", {"Right"}, 0, 1, -1, +1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        input().releaseAll();
        // The rows share one body, so each starts again from a level attitude with the buttons
        // released.
        body->setRotation(math::identity());
        for (const char* b : c.held) hold(b);
        // Both axes are written in every row, zeros included, so the stick of the previous row
        // cannot carry over.
        input().setAxis("Roll", "Vertical", c.v);
        input().setAxis("Roll", "Horizontal", c.h);
        run(0.5f);
        const Vec3 n = nose();
        if (c.climb == 0) EXPECT_NEAR(n.y, 0, 1e-4);
        else EXPECT_GT(n.y * c.climb, 0.05f);
        const float turned = heading(n);
        if (c.turn == 0) EXPECT_NEAR(turned, 0, 1e-3);
        else EXPECT_GT(turned * c.turn, 5);
        // Pitch alone or yaw alone never rolls: the wings stay level with the horizon.
        if (c.climb == 0 || c.turn == 0) {
            EXPECT_NEAR((body->rotation() * math::kRight).y, 0, 1e-4);
        }
    }
}

// Tilting the phone turns in the air (the "Tilt" axis, which the input gives only while tilt
// is chosen), with GAS still climbing; a held turn button has the say over the tilt.
TEST_F(FlightModel, TiltTurnsBesideTheButtons) {
    struct Case {
        const char* label;
        std::vector<const char*> held;
        float tilt;
        float climb, turn; // expected signs after 0.5 s
    };
    // label                       buttons     tilt  climb turn
    const Case cases[] = {
        {"tilt right turns right", {}, 1, 0, +1},
        {"tilt left turns left", {}, -1, 0, -1},
        {"with GAS it climbs and turns", {"Gas"}, 1, +1, +1},
        {"a held button wins", {"Left"}, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        input().releaseAll();
        body->setRotation(math::identity());
        for (const char* b : c.held) hold(b);
        input().setTiltEnabled(true);
        // Held upright in landscape (the device's top to the right) at the start, then the
        // right edge 40 degrees down (or up).
        input().tilt().setReading(engine::Vec3(-1, 0, 0), 270);
        input().tilt().calibrate();
        const float lean = 0.7f * c.tilt;
        input().tilt().setReading(engine::Vec3(-std::cos(lean), -std::sin(lean), 0), 270);
        run(0.5f);
        const Vec3 n = nose();
        if (c.climb == 0) EXPECT_NEAR(n.y, 0, 1e-3);
        else EXPECT_GT(n.y * c.climb, 0.05f);
        EXPECT_GT(heading(n) * c.turn, 5);
    }
    input().setTiltEnabled(false);
}

TEST_F(FlightModel, GasPitchesAtRotationSpeed) {
    hold("Gas");
    run(1);
    // 30 degrees/s for 1 s should leave the nose's y at sin 30 = 0.5, which asin turns back into
    // 30 degrees.
    EXPECT_NEAR(std::asin(nose().y) * math::kRad2Deg, 30, 0.1);
}

TEST_F(FlightModel, NothingHeldLevelsOutOnTheQuaternionsXAndZ) {
    const Quat start = math::euler(20, 30, 10);
    body->setRotation(start);
    world.step(0.02f);
    Quat expect = start;
    // Only x and z move, by at most 0.002 per step; y and w change just through the normalizing,
    // so the heading is largely kept.
    expect.x = math::moveTowards(expect.x, 0, 0.002f);
    expect.z = math::moveTowards(expect.z, 0, 0.002f);
    expect = math::normalize(expect);
    const Quat got = body->rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(got, expect)), 1, 1e-6);
    EXPECT_EQ(log.count("Abc"), 1);
    // Given time, pitch and roll are gone and the bus flies level.
    run(10);
    // 500 steps of 0.002 add up to 1, far more than the x and z this attitude starts with, so both
    // have reached zero.
    EXPECT_NEAR(nose().y, 0, 1e-3);
    EXPECT_NEAR((body->rotation() * math::kRight).y, 0, 1e-3);
}

TEST_F(FlightModel, WithoutAThrottleTheSpeedStaysAndOneLineSaysWhy) {
    flight->AmbientSpeed = 500;
    // Emptied after Start, so the missing throttle is met while flying. Speed stays at 500, giving
    // a velocity of 0.02 x 500 = 10.
    flight->throttle.reset();
    hold("Gas");
    run(0.5f);
    EXPECT_FLOAT_EQ(flight->AmbientSpeed, 500);
    EXPECT_NEAR(math::length(body->velocity()), 10, 1e-3);
    // The run covers 25 steps, so the problem must be reported once and not per step.
    EXPECT_EQ(errorLines(), 1);
}

TEST_F(FlightModel, CentredStickAndNoButtonLeaveALevelBodyAlone) {
    body->setRotation(math::euler(0, 40, 0));
    run(1);
    // A pure yaw has no x or z part, so levelling out finds nothing to reduce and must not drift
    // the heading.
    EXPECT_NEAR(std::abs(glm::dot(body->rotation(), math::euler(0, 40, 0))), 1, 1e-6);
}

/// The bus, its controls and a GameManager whose instruction panels the switch hides.
class ModeSwitch : public VehicleFixture {
protected:
    ModeSwitch() {
        loadDrive();
        engine::GameObject& gmObj = world.createObject("GM");
        gmObj.SetActive(false); // no Awake/Start: only its panels are needed
        gm = gmObj.AddComponent<GameManager>();
        flyIns = &world.createObject("FlyIns");
        busIns = &world.createObject("BusIns");
        gm->flyIns = flyIns;
        gm->busIns = busIns;
        // Set by hand, because the inactive object never runs the code that would normally
        // register it.
        GameManager::Instance = gm;
    }
    PlayerControls& controls() { return get<PlayerControls>("Controls"); }
    NewCarController& car() { return get<NewCarController>("Bus"); }
    FlightController& flight() { return get<FlightController>("Bus"); }
    engine::Rigidbody& body() { return get<engine::Rigidbody>("Bus"); }
    engine::Transform& bus() { return obj("Bus").transform(); }
    bool active(const char* path) { return obj(path).activeSelf(); }
    // ASSERT_TRUE returns only from this helper: a failed click marks the test as failed, but the
    // test body carries on.
    void click(const char* button) { ASSERT_TRUE(engine::Registry::call(get<engine::Button>(button), "click")); }

    GameManager* gm;
    engine::GameObject* flyIns;
    engine::GameObject* busIns;
};

TEST_F(ModeSwitch, StartsInCarMode) {
    EXPECT_EQ(controls().thisCar.get(), &car());
    EXPECT_EQ(controls().thisFlight.get(), &flight()); // disabled in the scene, still found
    EXPECT_EQ(controls().leftWing.get(), obj("Bus/LeftWing").GetComponent<engine::Animation>());
    EXPECT_EQ(controls().rightWing.get(), obj("Bus/RightWing").GetComponent<engine::Animation>());
    EXPECT_TRUE(car().enabled());
    EXPECT_FALSE(flight().enabled());
    EXPECT_FALSE(active("Canvas/Throttle"));
    EXPECT_FALSE(active("Canvas/Stick"));
    EXPECT_TRUE(active("Canvas/FlyButton")); // editor state kept
    // The controller is disabled in the scene, so its Start has not run and no instance is
    // registered.
    EXPECT_FALSE(FlightController::InstanceFlight);
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(ModeSwitch, FlyButtonBeforeTheFlightControllerEverStartedTakesTheBussBody) {
    // Start would normally fetch the body, but it has not run yet. The switch needs the body at
    // once to freeze its rotation, so it has to supply it itself.
    ASSERT_FALSE(flight()._rigidBody);
    click("Canvas/FlyButton");
    EXPECT_EQ(body().constraints(), engine::RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(flight()._rigidBody.get(), &body());
}

TEST_F(ModeSwitch, FlyButtonSwitchesToFlight) {
    // Shown first, so that finding the panel hidden at the end proves the switch did it. The way
    // back does the same with busIns.
    flyIns->SetActive(true);
    click("Canvas/FlyButton");
    EXPECT_FALSE(car().enabled());
    EXPECT_TRUE(flight().enabled());
    EXPECT_TRUE(body().isKinematic());
    EXPECT_FLOAT_EQ(get<engine::Slider>("Canvas/Throttle").value(), 500); // 1, raised to the minimum
    EXPECT_TRUE(active("Canvas/Stick"));
    EXPECT_FALSE(active("Canvas/FlyButton"));
    EXPECT_TRUE(active("Canvas/CarButton"));
    EXPECT_TRUE(active("Canvas/Throttle"));
    EXPECT_FALSE(active("Canvas/CarPanel"));
    EXPECT_TRUE(active("Bus/LeftWing"));
    EXPECT_TRUE(get<engine::Animation>("Bus/LeftWing").IsPlaying("LeftWingAnim"));
    EXPECT_TRUE(get<engine::Animation>("Bus/RightWing").IsPlaying("RightWingAnim"));
    EXPECT_FALSE(flyIns->activeSelf());

    // Kinematic for half a second, then the flight model's velocity takes over.
    const Vec3 at = bus().position();
    run(0.48f);
    EXPECT_TRUE(body().isKinematic());
    EXPECT_NEAR(math::distance(bus().position(), at), 0, 1e-4);
    // 0.48 s and 0.52 s bracket the half second during which the bus hangs still.
    run(0.04f);
    EXPECT_FALSE(body().isKinematic());
    EXPECT_EQ(FlightController::InstanceFlight.get(), &flight());
}

TEST_F(ModeSwitch, CarButtonSwitchesBack) {
    click("Canvas/FlyButton");
    // Longer than the kinematic half second, so the switch back happens in real flight.
    run(1);
    busIns->SetActive(true);
    click("Canvas/CarButton");
    EXPECT_TRUE(car().enabled());
    EXPECT_FALSE(flight().enabled());
    // Undoes the FreezeRotation set for flight; with it left on, the bus could not tilt on its
    // springs.
    EXPECT_EQ(body().constraints(), engine::RigidbodyConstraints::None);
    EXPECT_FALSE(active("Bus/LeftWing"));
    EXPECT_FALSE(active("Bus/RightWing"));
    EXPECT_FALSE(active("Canvas/Throttle"));
    EXPECT_TRUE(active("Canvas/CarPanel"));
    EXPECT_FALSE(active("Canvas/Stick"));
    EXPECT_TRUE(active("Canvas/FlyButton"));
    EXPECT_FALSE(active("Canvas/CarButton"));
    // Cleared so that the next flight does not begin with the speed left over from this one.
    EXPECT_FLOAT_EQ(flight().AmbientSpeed, 0);
    EXPECT_FALSE(busIns->activeSelf());
}

TEST_F(ModeSwitch, TakeOffClimbFlyAndLandOnTheWheels) {
    run(1);
    // Measured after a second of settling on the springs, as the reference for both the climb and
    // the landing.
    const float ground = bus().position().y;
    click("Canvas/FlyButton");
    get<engine::Slider>("Canvas/Throttle").setValue(1500);
    hold("Gas");
    run(1.5f); // 0.5 s hanging, then 30 degrees nose up
    hold("Gas", false);
    run(3); // levelling out, still climbing
    const float climbed = bus().position().y - ground;
    EXPECT_GT(climbed, 3);
    hold("Right");
    const float before = heading(bus().forward());
    run(1);
    // deltaAngle takes the short way round, so a heading that wraps past 180 degrees still gives
    // the true turn. Positive is to the right.
    EXPECT_GT(math::deltaAngle(before, heading(bus().forward())), 20);
    hold("Right", false);
    run(2); // nothing held: levels out
    EXPECT_GT(bus().position().y - ground, climbed * 0.5f);

    click("Canvas/CarButton");
    run(6);
    // Six seconds cover the fall and the settling. Back at the starting ride height, the bus must
    // be upright with every wheel touching.
    EXPECT_NEAR(bus().position().y, ground, 0.1);
    EXPECT_GT(bus().up().y, 0.98f); // on its wheels
    for (const char* w : {"FL", "FR", "RL", "RR"})
        EXPECT_TRUE(get<engine::WheelCollider>(std::string("Bus/Wheels/") + w).isGrounded()) << w;
}

TEST_F(ModeSwitch, ScriptedStopOfTheFlightSpeedRecoversTowardsTheThrottle) {
    click("Canvas/FlyButton");
    run(1);
    FlightController::InstanceFlight->AmbientSpeed = 0;
    world.step(0.02f);
    // The throttle is still at 500 or more, so a single step lifts the speed from 0 by the usual 2
    // instead of restoring it at once.
    EXPECT_FLOAT_EQ(flight().AmbientSpeed, 2);
}

} // namespace
} // namespace vehicle_test
