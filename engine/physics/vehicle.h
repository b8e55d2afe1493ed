#pragma once
// Inside the physics layer: the raycast vehicle behind a body with wheel colliders. Bullet's
// btRaycastVehicle casts the wheel rays and keeps the wheel records; suspension, tyre grip,
// drive and brakes are our own (docs/physics.md has the model and why).

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace engine::detail {

class Broadphase;
class RayRegion;

/// Wheel rays: the nearest non-trigger collider on a layer the chassis collides with, never the
/// vehicle's own body. (Bullet's default raycaster hits triggers and would hide the ground.)
class WheelRaycaster : public btVehicleRaycaster {
public:
    /// With a region, the vehicle's wheel rays of one step ask the broadphase once (RayRegion).
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject& self, uint32_t layers,
                   const Broadphase* broadphase = nullptr, RayRegion* region = nullptr)
        : layers(layers), world_(world), self_(self), broadphase_(broadphase), region_(region) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    /// The region around every wheel's ray [lo, hi] opens before the rays and closes after.
    void openRegion(const btVector3& lo, const btVector3& hi);
    void closeRegion();
    uint32_t layers;

private:
    btCollisionWorld& world_;
    const btCollisionObject& self_;
    const Broadphase* broadphase_;
    RayRegion* region_;
};

/// What the wheel collider asks of its wheel this step (copied before the step).
struct WheelInput {
    float motorTorque = 0;      ///< N·m, positive drives forward
    float brakeTorque = 0;      ///< N·m, not negative
    float steerRadians = 0;     ///< rad, positive turns right
    float radius = 0.5f;        ///< m
    float travel = 0.3f;        ///< m of suspension travel
    float spring = 35000;       ///< N/m
    float damper = 4500;        ///< N·s/m
    float target = 0.5f;        ///< rest point along the travel: 0 fully out, 1 fully in
    float forwardStiffness = 1; ///< grip along the tyre, 1 for a road tyre
    float sideStiffness = 1;    ///< grip across it
};

/// What the wheel did (read after the step).
struct WheelOutput {
    double spin = 0;     // accumulated rotation, radians
    double spinRate = 0; // rad/s, kept while the wheel is off the ground
    float load = 0;      // N pressing the tyre on the ground
};

class Vehicle : public btRaycastVehicle {
public:
    // Tyre model constants (docs/physics.md).
    static constexpr float kForwardGrip = 1.5f;         ///< friction coefficient along the tyre
    static constexpr float kSideGrip = 1.2f;            ///< across it
    static constexpr float kRollingResistance = 0.015f; ///< of the load, against rolling
    static constexpr float kRollInfluence = 0.1f;       ///< side forces act this far below the centre of mass
    static constexpr int kGripIterations = 4;
    static constexpr float kMaxLoadFactor = 10; ///< suspension force cap, in static wheel loads

    Vehicle(btRigidBody& chassis, std::unique_ptr<WheelRaycaster> raycaster);

    /// `connection`: the wheel centre at full compression, in the chassis (centre-of-mass) frame.
    void addWheelAt(const btVector3& connection, float travel, float radius);

    std::vector<WheelInput> inputs;
    std::vector<WheelOutput> outputs;
    float substepSpeed = 5;
    int stepsBelow = 1, stepsAbove = 1;

    /// Rays, suspension, tyres and wheel spin for one physics step; called by the physics world
    /// before Bullet steps (the vehicle is not a Bullet action).
    void updateVehicle(btScalar step) override;
    /// Wheel centre and rotation from the chassis' current pose.
    void wheelPose(int wheel, Vec3& position, Quat& rotation) const;
    WheelRaycaster& raycaster() { return *raycaster_; }

private:
    /// A direction at a point of the chassis, and what a unit impulse along it does.
    struct Axis {
        btVector3 dir, arm;        // the direction; the contact arm crossed with it
        btVector3 linear, angular; // change of linear and angular velocity per unit impulse
        btScalar speed(const btVector3& v, const btVector3& w) const { return dir.dot(v) + arm.dot(w); }
        void push(btVector3& v, btVector3& w, btScalar impulse) const {
            v += linear * impulse;
            w += angular * impulse;
        }
    };
    /// One wheel's ground contact for a step (the chassis does not move between sub-steps).
    struct Contact {
        btVector3 rolling{0, 0, 1};             // the steered tyre direction, world space
        btVector3 normal{0, 1, 0}, at{0, 0, 0}; // ground normal; contact point relative to the centre of mass
        bool grips = false;                     // on the ground with a usable tyre direction
        Axis spring{};                          // along the ground normal at the contact point
        Axis forward{}, side{};                 // along and across the tyre (side forces act at a lower point)
        btScalar kForward = 0, kSide = 0;       // inverse effective masses
    };
    struct Patch { // one tyre on the ground during a sub-step
        const Contact* contact;
        btScalar gripForward, gripSide;       // impulse limits
        btScalar drive, brake;                // impulses
        btScalar accForward = 0, accSide = 0; // accumulated impulses
    };
    void touch(); // contacts for this step
    void suspend(btScalar h);
    void grip(btScalar h);
    void roll(btScalar h);
    btVector3 tyreForward(int wheel); // steered, world space

    // The sine and cosine of each wheel's steer angle (tyreForward) and of half of it (wheelPose's
    // rotation): most wheels keep theirs for many steps; rear wheels never steer.
    std::vector<math::KeptSinCos> steer_;
    mutable std::vector<math::KeptSinCos> poseSteer_;

    std::unique_ptr<WheelRaycaster> raycaster_;
    std::vector<Contact> contacts_;
    std::vector<Patch> patches_;
};

} // namespace engine::detail
