/*
 * Carries script and scene calls over to a Bullet body that PhysicsWorld builds and removes.
 * Settings are stored in the component first, then the physics world is told, so they hold with or
 * without a body. state_ decides where motion lives: while it is set, velocities are read from and
 * written to Bullet, otherwise the component's own copies are used. Calls that push or set
 * velocity first go through liveBody(), which flushes pending changes, and end by activating the
 * body.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {

using detail::bt;
using detail::vec;

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // physics_ stays set after OnDisable(), so state_ is what tells whether there is still a body
    // to remove.
    if (state_ && physics_) physics_->removeBody(*this);
}

void Rigidbody::OnEnable() {
    physics_ = PhysicsWorld::of(world());
    if (physics_) physics_->addBody(*this);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->removeBody(*this);
}

btRigidBody* Rigidbody::liveBody() {
    // A body that joined or changed since the last step gets its mass, inertia and constraints
    // now, so a force or velocity given at once uses them.
    if (!state_) return nullptr;
    if (physics_ && (!state_->inBullet || state_->massDirty)) physics_->flush();
    // state_ is tested again because flush() runs in PhysicsWorld, a friend that can change it;
    // callers must check for null too.
    return state_ ? state_->body.get() : nullptr;
}

void Rigidbody::applySettings() {
    if (physics_) physics_->bodySettingsChanged(*this);
}

void Rigidbody::setMass(float kg) {
    // An infinite mass skips this branch and becomes 1 kg below, not kMaxMass. So 2e5 gives 1e5, 0
    // gives 1e-4, and NaN or infinity gives 1. A mass capped here passes the next test, which
    // keeps it to one error line.
    if (std::isfinite(kg) && kg > kMaxMass) {
        Debug::LogError("Rigidbody on '" + gameObject().path() + "': mass " + logNumber(kg) +
                        " kg is more than the simulation keeps stable; using " + logNumber(kMaxMass) + " kg");
        kg = kMaxMass;
    }
    if (!std::isfinite(kg) || kg < kMinMass) {
        const float used = std::isfinite(kg) ? kMinMass : 1.0f;
        Debug::LogError("Rigidbody on '" + gameObject().path() + "': mass " + logNumber(kg) +
                        " kg is not a mass the simulation can take; using " + logNumber(used) + " kg");
        kg = used;
    }
    if (kg == mass_) return;
    mass_ = kg;
    applySettings();
}

// The finite test catches infinity, which max() would let through. Unlike the mass, the drag is
// only stored, with no applySettings().
void Rigidbody::setDrag(float perSecond) { drag_ = std::isfinite(perSecond) ? std::max(0.0f, perSecond) : 0.0f; }

void Rigidbody::setAngularDrag(float perSecond) {
    angularDrag_ = std::isfinite(perSecond) ? std::max(0.0f, perSecond) : 0.0f;
}

void Rigidbody::setKinematic(bool on) {
    if (on == kinematic_) return;
    kinematic_ = on;
    applySettings();
}

void Rigidbody::setUseGravity(bool on) {
    if (on == useGravity_) return;
    useGravity_ = on;
    applySettings();
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
    if (c == constraints_) return;
    constraints_ = c;
    applySettings();
}

void Rigidbody::setCenterOfMass(const Vec3& local) {
    centerOfMass_ = local;
    if (physics_) physics_->bodyCenterOfMassChanged(*this);
}

// Only position and rotation enter here, so the object's scale does not move the centre of mass.
Vec3 Rigidbody::worldCenterOfMass() const { return transform().position() + transform().rotation() * centerOfMass_; }

Vec3 Rigidbody::velocity() const { return state_ ? vec(state_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(const Vec3& v) {
    if (!state_) {
        // Kept even for a kinematic body, since this comes before the kinematic test.
        velocity_ = v;
        return;
    }
    if (kinematic_) return; // a kinematic body's velocity comes from its moves
    btRigidBody* b = liveBody();
    if (!b) return;
    // The linear factor drops motion along frozen axes: with a factor of (1, 0, 1), a velocity of
    // (3, 4, 5) becomes (3, 0, 5).
    b->setLinearVelocity(bt(v) * b->getLinearFactor());
    // Bullet does not wake a sleeping body when its velocity is set, so without this the new
    // velocity would have no effect.
    b->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    // Both sources are in radians per second, so one conversion serves either.
    return (state_ ? vec(state_->body->getAngularVelocity()) : angularVelocity_) * math::kRad2Deg;
}

void Rigidbody::setAngularVelocity(const Vec3& degPerSecond) {
    const Vec3 w = degPerSecond * math::kDeg2Rad;
    if (!state_) {
        angularVelocity_ = w;
        return;
    }
    if (kinematic_) return;
    btRigidBody* b = liveBody();
    if (!b) return;
    b->setAngularVelocity(bt(w) * b->getAngularFactor());
    b->activate(true);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    if (!state_) return velocity_ + glm::cross(angularVelocity_, worldPoint - worldCenterOfMass());
    const btRigidBody& b = *state_->body;
    // Despite its name, Bullet's call takes an offset from the centre of mass in world axes. It
    // adds spin x offset: 2 rad/s about +Y at an offset of (1, 0, 0) adds (0, 0, -2) m/s.
    return vec(b.getVelocityInLocalPoint(bt(worldPoint) - b.getCenterOfMassPosition()));
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::setPosition(const Vec3& p) {
    // The transform goes first because teleportBody() is handed only the component, not the new
    // pose.
    transform().setPosition(p);
    if (physics_) physics_->teleportBody(*this);
}

void Rigidbody::setRotation(const Quat& q) {
    transform().setRotation(q);
    if (physics_) physics_->teleportBody(*this);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!state_ || kinematic_) return;
    btRigidBody* live = liveBody();
    if (!live) return;
    btRigidBody& b = *live;
    const btVector3 f = bt(force);
    switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    // Multiplying by the mass cancels Bullet's division by it: 3 m/s² on a 2 kg body is applied as
    // 6 N.
    case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(f * mass_); break;
    }
    b.activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) { AddForce(rotation() * localForce, mode); }

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!state_ || kinematic_) return;
    btRigidBody* live = liveBody();
    if (!live) return;
    btRigidBody& b = *live;
    const btVector3 f = bt(force);
    const btVector3 at = bt(worldPoint) - b.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: b.applyForce(f, at); break;
    // The mass cancels only for the linear part; the spin gained still depends on the inertia and
    // the lever arm.
    case ForceMode::Acceleration: b.applyForce(f * mass_, at); break;
    case ForceMode::Impulse: b.applyImpulse(f, at); break;
    case ForceMode::VelocityChange: b.applyImpulse(f * mass_, at); break;
    }
    b.activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!state_ || kinematic_) return;
    btRigidBody* live = liveBody();
    if (!live) return;
    btRigidBody& b = *live;
    const btVector3 t = bt(torque);
    // Turns the body-axis inertia into world axes as R * diag(I) * R^T; scaled() multiplies the
    // columns of R, which is the R * diag(I) part.
    auto worldInertia = [&b] {
        const btMatrix3x3& r = b.getWorldTransform().getBasis();
        return r.scaled(b.getLocalInertia()) * r.transpose();
    };
    switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    // Torque is inertia times angular acceleration, so the inertia cancels as the mass does in
    // AddForce().
    case ForceMode::Acceleration: b.applyTorque(worldInertia() * (t * math::kDeg2Rad)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
        // Added straight to the spin, so no inertia is needed: 90 about Y adds about 1.571 rad/s,
        // unless that axis is frozen.
        b.setAngularVelocity(b.getAngularVelocity() + t * math::kDeg2Rad * b.getAngularFactor());
        break;
    }
    b.activate(true);
}

// False for a body out of the physics world, and for one that is merely about to fall asleep.
bool Rigidbody::IsSleeping() const { return state_ && state_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() {
    if (state_) state_->body->activate(true);
}

// Binding the setters rather than the fields keeps the mass limits and the notices to the physics
// world in force for values set through reflection.
void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
    t.property<float>("mass", &Rigidbody::mass, &Rigidbody::setMass);
    t.property<float>("drag", &Rigidbody::drag, &Rigidbody::setDrag);
    t.property<float>("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag);
    t.property<bool>("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic);
    t.property<bool>("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity);
    t.property<RigidbodyConstraints>("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints);
    t.property<Vec3>("centerOfMass", &Rigidbody::centerOfMass, &Rigidbody::setCenterOfMass);
    t.method("WakeUp", &Rigidbody::WakeUp);
}

} // namespace engine
