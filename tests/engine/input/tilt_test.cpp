// Tilt steering as a phone held in landscape reports it: the neutral zone, the calibration to the
// way the phone is held as the level starts, both landscape orientations, the sensitivity, and
// the "Tilt" axis that the input hands the vehicle only while tilt is chosen.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/tilt.h"

namespace {

using engine::TiltSteering;
using engine::Vec3;

constexpr float kPi = 3.14159265f;

/// The up direction a phone in landscape reports when held `back` degrees tilted back from
/// upright (0 upright facing the player, 90 flat on its back) with its right edge `lean` degrees
/// below the horizontal (negative: above); `angle` is the screen's rotation (90 or 270).
Vec3 heldUp(float back, float lean, int angle) {
    const float b = back * kPi / 180, l = lean * kPi / 180;
    // In the screen's frame (x right, y up the screen, z out of it).
    const Vec3 screen(-std::sin(l), std::cos(l) * std::cos(b), std::cos(l) * std::sin(b));
    // The screen's frame in the device's frame.
    if (angle == 90) return Vec3(screen.y, -screen.x, screen.z); // device top to the left
    return Vec3(-screen.y, screen.x, screen.z);                  // device top to the right
}

TEST(TiltSteering, SteersFromHowThePhoneLeansAroundHowItWasHeldAtTheStart) {
    struct Case {
        const char* what;
        float startBack, startLean; // how the phone is held as the level starts
        float back, lean;           // how it is held now
        float sensitivity;
        float expect; // the axis
        float tolerance;
    };
    // what                              start held   now held      sens  axis   tol
    const Case cases[] = {
        {"level, as at the start", 40, 0, 40, 0, 1, 0, 0},
        {"inside the neutral zone", 40, 0, 40, 3.5f, 1, 0, 0},
        {"just past it, a little right", 40, 0, 40, 10, 1, 6.0f / 26, 0.02f},
        {"past full tilt: full lock", 40, 0, 40, 45, 1, 1, 1e-4f},
        {"the same to the left", 40, 0, 40, -45, 1, -1, 1e-4f},
        {"held crooked at the start is straight", 40, 12, 40, 12, 1, 0, 0},
        {"and leaning from there steers", 40, 12, 40, 27, 1, 11.0f / 26, 0.03f},
        {"held flat", 85, 0, 85, 20, 1, 16.0f / 26, 0.05f},
        {"held upright", 0, 0, 0, 20, 1, 16.0f / 26, 0.02f},
        {"quick: full lock sooner", 40, 0, 40, 19, 2, 1, 1e-4f},
        {"gentle: less for the same lean", 40, 0, 40, 19, 0.5f, 15.0f / 56, 0.02f},
        {"sensitivity beyond the slider is clamped", 40, 0, 40, 19, 9, 1, 1e-4f},
    };
    for (int angle : {90, 270})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (angle == 90 ? ", top to the left" : ", top to the right"));
            TiltSteering t;
            t.setSensitivity(c.sensitivity);
            t.setReading(heldUp(c.startBack, c.startLean, angle), angle);
            t.calibrate();
            t.setReading(heldUp(c.back, c.lean, angle), angle);
            EXPECT_NEAR(t.steer(), c.expect, c.tolerance + 1e-6f) << "lean " << t.lean();
        }
}

TEST(TiltSteering, CalibrationAskedBeforeAnyReadingTakesTheFirstOne) {
    TiltSteering t;
    EXPECT_EQ(t.steer(), 0) << "no reading yet";
    t.calibrate(); // the level starts before the device has said anything
    EXPECT_FALSE(t.calibrated());
    t.setReading(heldUp(30, 15, 90), 90);
    EXPECT_TRUE(t.calibrated());
    EXPECT_EQ(t.steer(), 0) << "the way it was first held is straight ahead";
    t.setReading(heldUp(30, 45, 90), 90);
    EXPECT_NEAR(t.steer(), 1, 1e-4);
    // A broken reading changes nothing; the device going quiet stops the steering.
    t.setReading(Vec3(0), 90);
    EXPECT_NEAR(t.steer(), 1, 1e-4);
    t.clearReading();
    EXPECT_EQ(t.steer(), 0);
}

TEST(TiltSteering, BrowserAnglesGiveTheSameLeanAsTheAccelerometer) {
    // A phone flat on its back (beta 0, gamma 0) has up out of the screen; tipped by gamma the
    // right edge goes down, by beta the top comes up.
    struct Case {
        float beta, gamma;
        int angle;
        float lean; // right edge down, degrees
    };
    // beta  gamma  screen  lean
    const Case cases[] = {
        {0, 0, 90, 0}, {20, 0, 90, 20}, {-20, 0, 90, -20}, {20, 0, 270, -20}, {0, 30, 0, 30},
    };
    for (const Case& c : cases) {
        TiltSteering t;
        t.setReading(TiltSteering::upFromOrientation(c.beta, c.gamma), c.angle);
        EXPECT_NEAR(t.lean(), c.lean, 0.01f) << "beta " << c.beta << " gamma " << c.gamma << " screen " << c.angle;
    }
}

TEST(TiltSteering, TheInputHandsOutTheTiltAxisOnlyWhileTiltIsChosen) {
    engine::World world;
    world.makeCurrent();
    auto& in = world.addService(std::make_unique<engine::Input>());
    in.tilt().setReading(heldUp(40, 0, 90), 90);
    in.tilt().calibrate();
    in.tilt().setReading(heldUp(40, 40, 90), 90);
    world.step(1 / 60.0f);
    EXPECT_EQ(engine::Input::axis("Tilt", "Horizontal"), 0) << "buttons or wheel chosen";
    in.setTiltEnabled(true);
    world.step(1 / 60.0f);
    EXPECT_NEAR(engine::Input::axis("Tilt", "Horizontal"), 1, 1e-4);
    in.setTiltEnabled(false);
    world.step(1 / 60.0f);
    EXPECT_EQ(engine::Input::axis("Tilt", "Horizontal"), 0);
}

} // namespace
