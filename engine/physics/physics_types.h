#pragma once
// Value types of the physics layer: force modes, rotation and position constraints, ray hits,
// collision reports, and the wheel's spring and friction settings (with their scene codecs).

#include <cstdint>
#include <limits>

#include "engine/core/codec.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// Every layer: the default mask of ray casts and overlap queries.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// How AddForce / AddTorque read their vector.
enum class ForceMode {
    Force,          ///< N (N·m), spread over the next physics step; needs the mass
    Acceleration,   ///< m/s² (deg/s² for torque), over the next step, whatever the mass
    Impulse,        ///< N·s, at once
    VelocityChange, ///< m/s (deg/s), at once, whatever the mass
};

/// Bit flags; the values are the ones scene files give as numbers.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
/// True when every bit of `flags` is set in `c`.
constexpr bool hasAll(RigidbodyConstraints c, RigidbodyConstraints flags) { return (c & flags) == flags; }

/// Scene form: a number, a flag name ("FreezeRotation") or an array of flag names.
template <>
struct Codec<RigidbodyConstraints> : detail::PlainCopy<RigidbodyConstraints> {
    static void read(const Json& j, RigidbodyConstraints& v, LoadContext& ctx);
    static void write(RigidbodyConstraints v, Json& out);
};

/// What a ray cast hit. The pointers are valid for the current call only.
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; ///< the body the collider is attached to, or null
    GameObject* gameObject() const; ///< the collider's object
    Transform* transform() const;
};

/// A contact that began. Handed to OnCollisionEnter; the pointers are valid during the callback
/// only. `collider`, `gameObject` and `rigidbody` describe the other side.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr; ///< the other body's object, or the other collider's when it has no body
    Rigidbody* rigidbody = nullptr;
    Vec3 relativeVelocity{0}; ///< this side's velocity minus the other's, just before the contact
    Vec3 point{0};            ///< one contact point, world space
    Transform* transform() const;
};

/// A wheel's suspension spring.
struct JointSpring {
    float spring = 35000;        ///< N/m
    float damper = 4500;         ///< N·s/m
    float targetPosition = 0.5f; ///< where the wheel rests along the travel: 0 fully out, 1 fully in
};

/// Tyre grip in one direction; 1 is the normal grip of a road tyre.
struct WheelFrictionCurve {
    float stiffness = 1;
};

template <>
struct Codec<JointSpring> : detail::PlainCopy<JointSpring> {
    static void read(const Json& j, JointSpring& v, LoadContext& ctx);
    static void write(const JointSpring& v, Json& out);
};

template <>
struct Codec<WheelFrictionCurve> : detail::PlainCopy<WheelFrictionCurve> {
    static void read(const Json& j, WheelFrictionCurve& v, LoadContext& ctx);
    static void write(const WheelFrictionCurve& v, Json& out);
};

} // namespace engine
