#pragma once
// WheelCollider: one wheel of a vehicle. Every wheel collider on a dynamic Rigidbody's object or
// its descendants makes that body one raycast vehicle: each wheel casts a ray down from its
// centre, carries the body on a spring, and grips the ground with its tyre.
//
// Geometry: the wheel's centre with the suspension fully compressed is `center` in the wheel
// object's local space; the wheel hangs up to `suspensionDistance` below it along the body's
// down axis. Drive, brake and steer are read every physics step. The body's axes are the
// vehicle's: +Z forward, +Y up, +X right; a positive steer angle turns toward +X.
//
// A wheel not on a dynamic body does nothing (rpm 0, not grounded); on a kinematic body it holds
// still. Wheels are not colliders for ray casts, triggers or contacts.

#include "engine/core/registry.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;

class WheelCollider : public Component {
public:
    ~WheelCollider() override;

    // --- settings (scene fields) ----------------------------------------------------------------
    float radius = 0.5f;             ///< m
    float suspensionDistance = 0.3f; ///< m of travel
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;
    float mass = 20; ///< kg; kept for the scene, the tyre model does not spin the wheel up by it
    Vec3 center{0};  ///< local space; read when the vehicle is built

    // --- driving, read every physics step ----------------------------------------------------
    float motorTorque = 0; ///< N·m, positive drives forward
    float brakeTorque = 0; ///< N·m, always against the wheel's motion (sign ignored)
    float steerAngle = 0;  ///< degrees, positive turns right (toward +X)

    // --- results of the last physics step ----------------------------------------------------
    /// Revolutions per minute; negative while rolling backward.
    float rpm() const { return rpm_; }
    bool isGrounded() const { return grounded_; }
    /// Wheel centre and rotation (steer, then spin) in world space.
    void GetWorldPose(Vec3& position, Quat& rotation) const;

    /// Splits each physics step of the whole vehicle into `stepsBelow` sub-steps while its speed
    /// is under `speedThreshold` (m/s), `stepsAbove` otherwise. Default: one sub-step.
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

    /// The body whose vehicle this wheel belongs to, or null.
    Rigidbody* attachedRigidbody() const { return host_; }

    void OnEnable() override;
    void OnDisable() override;

    static void reflect(TypeBuilder<WheelCollider>& t);

private:
    friend class PhysicsWorld;
    /// Out of its vehicle: no host, no slot, and none of the last step's results.
    void leaveVehicle() {
        host_ = nullptr;
        slot_ = -1;
        rpm_ = 0;
        grounded_ = false;
        hasPose_ = false;
    }

    PhysicsWorld* physics_ = nullptr;
    Rigidbody* host_ = nullptr; // set while the wheel is part of a vehicle
    bool registered_ = false;
    int slot_ = -1; // index in the host's vehicle

    float rpm_ = 0;
    bool grounded_ = false;
    bool hasPose_ = false;
    Vec3 posePosition_{0};
    Quat poseRotation_{1, 0, 0, 0};
    double spin_ = 0;     // accumulated rotation, radians
    double lastSpin_ = 0; // at the end of the previous step

    bool substepsSet_ = false;
    float substepSpeed_ = 5;
    int stepsBelow_ = 1;
    int stepsAbove_ = 1;
};

} // namespace engine
