#pragma once
// Vector and rotation helpers over GLM, in the game's conventions: metres, degrees, left-handed
// axes (+X right, +Y up, +Z forward). A positive yaw turns +Z toward +X. Euler angles (x, y, z)
// rotate about Z, then X, then Y: q = qY * qX * qZ. Radians appear only inside this file.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

inline Quat identity() { return Quat(1, 0, 0, 0); }

/// Rotation of `deg` degrees about `axis`. In our left-handed convention a positive angle about
/// +Y turns +Z toward +X (the same numbers as a right-handed rotation about +Y).
Quat angleAxis(float deg, const Vec3& axis);
/// q = qY * qX * qZ, angles in degrees.
Quat euler(const Vec3& deg);
inline Quat euler(float x, float y, float z) { return euler(Vec3(x, y, z)); }
/// Euler angles of q in degrees, each in [0, 360).
Vec3 toEuler(const Quat& q);
/// +Z along `forward`, +Y as close to `up` as possible; identity for a zero forward.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);

/// Spherical interpolation with t clamped to [0, 1], along the short arc.
Quat slerp(const Quat& a, const Quat& b, float t);
/// Turns `from` toward `to` by at most `maxDeg`.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDeg);
float angle(const Quat& a, const Quat& b); ///< degrees between two rotations
Quat normalize(const Quat& q);             ///< identity for a zero quaternion

float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t); ///< t clamped to [0, 1]
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v); ///< 0 when a == b
float repeat(float t, float length);          ///< t mod length, in [0, length)
float deltaAngle(float from, float to);       ///< shortest signed difference, in (-180, 180]
float lerpAngle(float a, float b, float t);   ///< through the short way
/// Moves `current` toward `target` by at most `maxDelta`, never past it.
/// An angle's sine and cosine kept between calls and worked out again only when the angle
/// changes (compared by its bits: -0 and 0 differ, as their sines do). The same bits as std::sin
/// and std::cos of it; for angles that hold for many frames or steps (a wheel's steer, a fan's).
struct KeptSinCos {
    float angle = std::numeric_limits<float>::quiet_NaN(); ///< radians
    float sin = 0, cos = 1;
    void set(float radians);
};

float moveTowards(float current, float target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 lerp(const Vec3& a, const Vec3& b, float t); ///< t clamped to [0, 1]
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = 1e30f);

Vec3 clampMagnitude(const Vec3& v, float maxLength);
float length(const Vec3& v);
Vec3 normalized(const Vec3& v); ///< zero for a (near) zero vector
float distance(const Vec3& a, const Vec3& b);

/// Local-to-world matrix from position, rotation, scale.
Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s);

} // namespace math
} // namespace engine
