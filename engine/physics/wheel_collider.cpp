/*
 * Ties a wheel to the physics world, which it joins on enable and leaves on disable or
 * destruction. Pose reads return the stored pose while the wheel has a host, and otherwise derive
 * one from the transform.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace engine {

WheelCollider::~WheelCollider() {
    if (registered_ && physics_) physics_->removeWheel(*this);
}

void WheelCollider::OnEnable() {
    physics_ = PhysicsWorld::of(world());
    if (physics_) physics_->addWheel(*this);
}

void WheelCollider::OnDisable() {
    if (physics_) physics_->removeWheel(*this);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    if (host_ && hasPose_) {
        position = posePosition_;
        rotation = poseRotation_;
        return;
    }
    // Without a stored pose this gives the fully compressed centre and the object's own rotation,
    // with no steer or spin.
    position = transform().TransformPoint(center);
    rotation = transform().rotation();
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    substepsSet_ = true;
    // A negative threshold becomes 0, which no absolute speed is under, leaving `stepsAbove` in
    // force.
    substepSpeed_ = std::max(0.0f, speedThreshold);
    stepsBelow_ = std::clamp(stepsBelow, 1, 32);
    stepsAbove_ = std::clamp(stepsAbove, 1, 32);
    // Before the first enable the values are only stored.
    if (physics_) physics_->wheelSubstepsChanged(*this);
}

void WheelCollider::reflect(TypeBuilder<WheelCollider>& t) {
    t.field("radius", &WheelCollider::radius);
    t.field("suspensionDistance", &WheelCollider::suspensionDistance);
    t.field("suspensionSpring", &WheelCollider::suspensionSpring);
    t.field("forwardFriction", &WheelCollider::forwardFriction);
    t.field("sidewaysFriction", &WheelCollider::sidewaysFriction);
    t.field("mass", &WheelCollider::mass);
    t.field("center", &WheelCollider::center);
}

} // namespace engine
