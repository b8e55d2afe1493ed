/*
 * Does the quaternion, angle, smoothing and matrix arithmetic, with angles in degrees except where
 * a name says radians. Rotations compose as yaw times pitch times roll, and euler and toEuler must
 * keep to the same order to undo each other. The angle helpers go through deltaAngle, and so
 * through repeat, to take the shorter way round. State carries over between calls only in
 * smoothDamp's velocity and in KeptSinCos.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::math {

// The axis may have any length but zero, since normalising divides by it.
Quat angleAxis(float deg, const Vec3& axis) { return glm::angleAxis(deg * kDeg2Rad, glm::normalize(axis)); }

Quat euler(const Vec3& deg) {
    Quat qx = angleAxis(deg.x, kRight);
    Quat qy = angleAxis(deg.y, kUp);
    Quat qz = angleAxis(deg.z, kForward);
    // Applied to a vector from the right: roll about Z first, then pitch about X, then yaw about
    // Y.
    return qy * qx * qz;
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f; // fmod of a tiny negative can round up to 360
    return r;
}

Vec3 toEuler(const Quat& qin) {
    // R = Ry * Rx * Rz. Row 1 (the Y row) of R is (cx*sz, cx*cz, -sx); column 2 (the Z column) is
    // (sy*cx, -sx, cy*cx); column 0 gives the roll from the X row.
    Quat q = normalize(qin);
    glm::mat3 m = glm::mat3_cast(q); // m[col][row]
    float sx = -m[2][1];             // row 1 of column 2
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        z = 0;
        // Only yaw and roll combined can be told apart here: at pitch 90, yaw 50 with roll 20
        // reads back as yaw 30, roll 0.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return Vec3(wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return identity();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // forward is parallel to up: pick any right axis perpendicular to it
        r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
        // The second cross leaves the chosen axis's part perpendicular to f, with its sign turned.
        r = glm::cross(r, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: where +X, +Y, +Z go
    return normalize(glm::quat_cast(m));
}

Quat normalize(const Quat& q) {
    float l = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (l < 1e-12f) return identity();
    return Quat(q.w / l, q.x / l, q.y / l, q.z / l);
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    // q and -q are the same rotation; flipping one when the dot is negative takes the shorter arc.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return normalize(glm::slerp(a, bb, t));
}

float angle(const Quat& a, const Quat& b) {
    // The absolute value treats q and -q as equal, and the cap keeps acos from returning NaN after
    // rounding.
    float d = std::min(std::abs(glm::dot(normalize(a), normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDeg) {
    float a = angle(from, to);
    if (a < 1e-4f) return to;
    // With 90 degrees to go and maxDeg 30, t is 1/3. The early return above keeps a zero angle out
    // of the division.
    return slerp(from, to, std::min(1.0f, maxDeg / a));
}

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

float repeat(float t, float length) {
    if (length <= 0) return 0;
    // floor rather than fmod, so negatives wrap upwards: -30 with length 360 gives 330.
    float r = t - std::floor(t / length) * length;
    return clamp(r, 0.0f, length);
}

float deltaAngle(float from, float to) {
    float d = repeat(to - from, 360.0f);
    // From 10 to 350 the wrapped difference 340 becomes -20; exactly 180 stays positive.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

void KeptSinCos::set(float radians) {
    uint32_t now = 0, kept = 0;
    std::memcpy(&now, &radians, sizeof now);
    std::memcpy(&kept, &angle, sizeof kept);
    // Compares bits, not floats: a repeated NaN counts as unchanged, while -0 and 0 count as
    // different.
    if (now == kept) return;
    angle = radians;
    sin = std::sin(radians);
    cos = std::cos(radians);
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aims at current + d, not target, so the result may leave 0 to 360: 350 towards 10 by 15
    // gives 365.
    return moveTowards(current, current + d, maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDistance || len < 1e-9f) return target;
    return current + d / len * maxDistance;
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    // Critically damped spring, the usual closed-form approximation.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) without calling exp.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float maxChange = maxSpeed * smoothTime;
    // Limits speed by pulling the goal closer: with maxSpeed 10 and smoothTime 0.5, a gap of 20 is
    // treated as 5.
    change = clamp(change, -maxChange, maxChange);
    float t = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = t + (change + temp) * e;
    // True once the step reaches or passes the real target, from either side; the value then stops
    // there instead of swinging back.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

Vec3 clampMagnitude(const Vec3& v, float maxLength) {
    float l = glm::length(v);
    if (l > maxLength && l > 0) return v / l * maxLength;
    return v;
}

float length(const Vec3& v) { return glm::length(v); }

Vec3 normalized(const Vec3& v) {
    float l = glm::length(v);
    // Vectors too short to have a reliable direction become zero, which also avoids dividing by
    // zero.
    return l > 1e-5f ? v / l : Vec3(0);
}

float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so points
    // are scaled, then rotated, then moved.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1);
    return m;
}

} // namespace engine::math
