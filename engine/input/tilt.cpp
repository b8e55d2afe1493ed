#include "engine/input/tilt.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kDegrees = 57.29577951f;

/// The screen's right edge in the device's frame for a screen rotation (quarter turns).
Vec3 screenRight(int angle) {
    switch (((angle % 360) + 360 + 45) % 360 / 90) {
    case 1: return Vec3(0, -1, 0); // device top to the left
    case 2: return Vec3(-1, 0, 0);
    case 3: return Vec3(0, 1, 0); // device top to the right
    default: return Vec3(1, 0, 0);
    }
}
} // namespace

Vec3 TiltSteering::upFromOrientation(float betaDegrees, float gammaDegrees) {
    const float b = betaDegrees / kDegrees, g = gammaDegrees / kDegrees;
    return Vec3(-std::cos(b) * std::sin(g), std::sin(b), std::cos(b) * std::cos(g));
}

void TiltSteering::setReading(const Vec3& up, int screenAngle) {
    const float len = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    if (!(len > 1e-6f) || !std::isfinite(len)) return; // free fall or a broken sensor: keep the last
    up_ = up / len;
    screenAngle_ = screenAngle;
    const Vec3 right = screenRight(screenAngle);
    const float d = std::clamp(-(up_.x * right.x + up_.y * right.y + up_.z * right.z), -1.0f, 1.0f);
    lean_ = std::asin(d) * kDegrees;
    hasReading_ = true;
    if (calibratePending_) {
        neutral_ = lean_;
        calibrated_ = true;
        calibratePending_ = false;
    }
}

void TiltSteering::clearReading() { hasReading_ = false; }

void TiltSteering::calibrate() {
    if (hasReading_) {
        neutral_ = lean_;
        calibrated_ = true;
        calibratePending_ = false;
    } else {
        calibratePending_ = true;
    }
}

void TiltSteering::setSensitivity(float s) {
    sensitivity_ = std::isfinite(s) ? std::clamp(s, kMinSensitivity, kMaxSensitivity) : 1.0f;
}

float TiltSteering::steer() const {
    if (!hasReading_) return 0;
    // Measured from straight ahead the short way round, so a lean past 90 never wraps.
    const float d = lean_ - neutral_;
    const float a = std::abs(d);
    if (a <= kNeutralDegrees) return 0;
    const float full = kFullTiltDegrees / sensitivity_;
    const float v = std::min(1.0f, (a - kNeutralDegrees) / std::max(full - kNeutralDegrees, 1.0f));
    return std::copysign(v, d);
}

} // namespace engine
