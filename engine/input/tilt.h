#pragma once
// Tilt steering: the way the player leans the phone, as a steering axis. The device reports which
// way is up in its own frame (x to the right, y to the top, z out of the screen, all with the
// phone upright in portrait); the screen's rotation says how the picture lies on it. The lean is
// the angle the screen's right edge makes with the horizontal (right edge down is positive), so a
// phone held flat and a phone held upright like a steering wheel both steer, in either landscape
// orientation.
//
// Calibration takes the way the phone is held as straight ahead (the game asks for it as a level
// starts, and it happens at the first reading after the ask). Around that, a neutral zone reads 0;
// past it the axis grows to full lock at kFullTiltDegrees / sensitivity.

#include "engine/core/math.h"

namespace engine {

class TiltSteering {
public:
    static constexpr float kNeutralDegrees = 4;   ///< either side of straight ahead: no steering
    static constexpr float kFullTiltDegrees = 30; ///< lean for full lock at sensitivity 1
    static constexpr float kMinSensitivity = 0.5f;
    static constexpr float kMaxSensitivity = 2.0f;

    /// The up direction from the browser's device orientation angles (degrees): `beta` about the
    /// device's x axis (front to back), `gamma` about its y axis (left to right).
    static Vec3 upFromOrientation(float betaDegrees, float gammaDegrees);

    /// A reading: `up` in the device's frame (any length but 0), `screenAngle` the screen's
    /// rotation from portrait in degrees as browsers report it (90: landscape with the device's
    /// top to the left, 270: to the right; other values are taken to the nearest quarter turn).
    void setReading(const Vec3& up, int screenAngle);
    /// The device stopped reporting (or never did): the axis reads 0.
    void clearReading();
    bool hasReading() const { return hasReading_; }

    /// The way the phone is held now (or at the next reading) is straight ahead.
    void calibrate();
    bool calibrated() const { return calibrated_; }

    /// 0.5 (gentle) to 2 (quick); values outside are clamped.
    void setSensitivity(float s);
    float sensitivity() const { return sensitivity_; }

    /// The lean of the screen's right edge below the horizontal, degrees (-90..90).
    float lean() const { return lean_; }
    /// The steering axis, -1 (left) to 1 (right): 0 without a reading.
    float steer() const;

private:
    Vec3 up_{0, 0, 1};
    int screenAngle_ = 90;
    float lean_ = 0;
    float neutral_ = 0;
    float sensitivity_ = 1;
    bool hasReading_ = false;
    bool calibrated_ = false;
    bool calibratePending_ = false;
};

} // namespace engine
