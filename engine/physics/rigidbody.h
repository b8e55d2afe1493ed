#pragma once
// Rigidbody: makes its object (and the colliders on it and its children) one simulated body.
//
// Dynamic bodies are moved by the simulation; after every physics step their pose is written
// to the transform. A transform moved by game code teleports the body (velocity kept).
// Kinematic bodies keep their pose, follow their transform, ignore forces and gravity, and push
// dynamic bodies they move into. Switching between the two works at any time.
//
// While the component is not enabled on an active object the body is out of the physics
// world: settings and velocity are kept and apply when it comes back; forces are dropped.

#include <memory>

#include "engine/core/registry.h"
#include "engine/physics/physics_types.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
class WheelCollider;
namespace detail {
struct BodyState;
}

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // --- settings (scene fields) ----------------------------------------------------------------
    float mass() const { return mass_; }
    /// Heavier than any vehicle by far; beyond it Bullet's solver sinks bodies into the ground
    /// and drives lighter bodies they touch to NaN.
    static constexpr float kMaxMass = 1e5f;  ///< kg
    static constexpr float kMinMass = 1e-4f; ///< kg
    /// Clamped to kMinMass .. kMaxMass kg (a mass that is not a number becomes 1 kg), with one error
    /// line whenever the value given is not kept.
    void setMass(float kg);
    /// Linear drag: each step the velocity loses drag x step of itself (1/s).
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    void setIsKinematic(bool on) { setKinematic(on); }
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);
    /// Centre of mass in the object's local space (the object's origin by default).
    const Vec3& centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(const Vec3& local);
    Vec3 worldCenterOfMass() const;

    // --- state ------------------------------------------------------------------------------------
    Vec3 velocity() const; ///< m/s
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const; ///< degrees per second about each world axis
    void setAngularVelocity(const Vec3& degPerSecond);
    /// Velocity of the body at a world point (linear plus spin).
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    /// The object's world pose. Setting it moves the transform and the body at once.
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    /// For kinematic bodies: moves to the pose during the next step, pushing what is in the way.
    void MovePosition(const Vec3& p) { setPosition(p); }
    void MoveRotation(const Quat& q) { setRotation(q); }

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    /// N·m about world axes (Acceleration and VelocityChange in degrees).
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    /// True while the body takes part in the simulation.
    bool inPhysicsWorld() const { return state_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    static void reflect(TypeBuilder<Rigidbody>& t);

private:
    friend class PhysicsWorld;
    void applySettings();    // mass, flags, gravity, factors to the Bullet body
    btRigidBody* liveBody(); // the Bullet body, built up to date; null out of the physics world

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vec3 centerOfMass_{0};
    // Velocity kept while the body is out of the physics world.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0}; // radians per second, as Bullet keeps it

    PhysicsWorld* physics_ = nullptr;
    std::unique_ptr<detail::BodyState> state_;
};

} // namespace engine
