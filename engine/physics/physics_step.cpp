// The physics step as the frame loop runs it: settle what changed since the last step, prepare
// every body (moved poses, drag, triggers carried along, wheels), advance Bullet by one fixed
// step, then take the results back (poses, wheel states, contacts) and drop any body whose state
// stopped being finite. Bodies, colliders and wheels join and leave in physics_world.cpp.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

using detail::BodyState;
using detail::bt;
using detail::ColliderState;
using detail::objectPose;
using detail::Proxy;
using detail::vec;

void PhysicsWorld::onPhysicsStep(World&, float dt) {
    flush();
    preStep(dt);
    impl_->world->stepSimulation(dt, 0, dt);
    keepStaticTreeShallow();
    postStep(dt);
    collectAndDeliverEvents();
}

void PhysicsWorld::keepStaticTreeShallow() {
    // Bullet files a collider that stays put into its tree of fixed objects by the distance of
    // centres alone, and keeps re-filing them that way for a while after any joins. A leaf far
    // larger than the rest (a floor under a whole city) then sinks deep among the buildings, and
    // every ray anywhere walks the whole path down to it: with 200 boxes, even 3 km away, the
    // rays cost twice as much. So the fixed tree is built top down, by bounds, once the new
    // static colliders are in it, and never re-filed by centres.
    Impl& m = *impl_;
    if (m.staticTreeRebuildIn > 0 && --m.staticTreeRebuildIn == 0) {
        m.broadphase->m_sets[1].optimizeTopDown();
        ++m.broadphase->version; // the tree is rebuilt behind the broadphase's back
    }
    m.broadphase->m_fixedleft = 0;
}

void PhysicsWorld::flush() {
    Impl& m = *impl_;
    if (!m.dirty) return;
    m.dirty = false;
    resolvePending();
    for (Rigidbody* rb : m.bodies)
        if ((rb->state_->massDirty || !rb->state_->inBullet) && !rb->state_->outOfSimulation) rebuildBody(*rb);
    for (Rigidbody* rb : m.bodies)
        if (rb->state_->vehicleDirty && !rb->state_->outOfSimulation) rebuildVehicle(*rb);
}

void PhysicsWorld::preStep(float dt) {
    for (Rigidbody* rb : impl_->bodies) {
        takeMovedPose(*rb);
        // Before the step too, so a NaN that game code gave a body never reaches its neighbours.
        if (!rb->kinematic_ && dropIfNonFinite(*rb)) continue;
        applyDrag(*rb, dt);
        rb->state_->velocityBeforeStep = rb->state_->body->getLinearVelocity();
        carryTriggers(*rb);
        if (rb->state_->vehicle) driveWheels(*rb, dt);
    }
    followMovedStatics();
}

void PhysicsWorld::takeMovedPose(Rigidbody& rb) {
    BodyState& b = *rb.state_;
    Transform& t = rb.transform();
    const uint64_t stamp = t.changeStamp();
    if (stamp == b.stamp) return;
    // Kinematic: the move Bullet turns into a velocity. Dynamic: game code moved the object, so
    // the body jumps there and keeps its velocity.
    btRigidBody& body = *b.body;
    const btTransform pose = detail::bodyFromObject(objectPose(t), rb.centerOfMass_);
    body.setWorldTransform(pose);
    if (!rb.kinematic_) {
        body.setInterpolationWorldTransform(pose);
        body.activate(true);
    }
    b.stamp = stamp;
}

void PhysicsWorld::applyDrag(Rigidbody& rb, float dt) {
    btRigidBody& body = *rb.state_->body;
    if (rb.kinematic_ || !body.isActive()) return;
    if (rb.drag_ > 0) body.setLinearVelocity(body.getLinearVelocity() * std::max(0.0f, 1 - rb.drag_ * dt));
    if (rb.angularDrag_ > 0)
        body.setAngularVelocity(body.getAngularVelocity() * std::max(0.0f, 1 - rb.angularDrag_ * dt));
}

void PhysicsWorld::carryTriggers(Rigidbody& rb) {
    BodyState& b = *rb.state_;
    if (b.triggers.empty()) return;
    const btTransform obj = detail::objectFromBody(b.body->getWorldTransform(), rb.centerOfMass_);
    for (Collider* c : b.triggers) c->state_->object->setWorldTransform(obj * c->state_->inBody);
}

void PhysicsWorld::driveWheels(Rigidbody& rb, float dt) {
    BodyState& b = *rb.state_;
    detail::Vehicle& v = *b.vehicle;
    for (size_t i = 0; i < b.wheels.size(); ++i) {
        const WheelCollider& w = *b.wheels[i];
        detail::WheelInput& in = v.inputs[i];
        in.motorTorque = w.motorTorque;
        in.brakeTorque = std::abs(w.brakeTorque);
        in.steerRadians = w.steerAngle * math::kDeg2Rad;
        in.radius = std::max(0.01f, w.radius);
        in.travel = std::max(0.0f, w.suspensionDistance);
        in.spring = std::max(0.0f, w.suspensionSpring.spring);
        in.damper = std::max(0.0f, w.suspensionSpring.damper);
        in.target = math::clamp01(w.suspensionSpring.targetPosition);
        in.forwardStiffness = std::max(0.0f, w.forwardFriction.stiffness);
        in.sideStiffness = std::max(0.0f, w.sidewaysFriction.stiffness);
    }
    // Before the step rather than as a Bullet action after it: the springs' and tyres' impulses
    // then meet gravity and the contacts in the same step, so a bus at rest reads zero velocity
    // instead of the spring's push against the next step's gravity.
    if (b.inBullet) v.updateVehicle(dt);
}

void PhysicsWorld::followMovedStatics() {
    Impl& m = *impl_;
    m.rehomeScratch.clear();
    for (Collider* c : m.standalone.items) {
        if (!c) continue;
        ColliderState& s = *c->state_;
        Transform& t = c->transform();
        const uint64_t stamp = t.changeStamp();
        if (stamp == s.stamp) continue;
        s.stamp = stamp;
        if (t.parent() != s.parent || t.root() != s.root) {
            m.rehomeScratch.push_back(c); // it may belong to a body now
            continue;
        }
        s.object->setWorldTransform(bt(t.TransformPoint(c->center_), t.rotation()));
        if (s.proxy.kind == Proxy::Kind::Static) makeMovedStatic(*c);
    }
    if (!m.rehomeScratch.empty()) {
        for (Collider* c : m.rehomeScratch) rehome(*c);
        flush();
    }
}

bool PhysicsWorld::dropIfNonFinite(Rigidbody& rb) {
    BodyState& b = *rb.state_;
    btRigidBody& body = *b.body;
    if (b.outOfSimulation) return true;
    const btTransform& pose = body.getWorldTransform();
    auto finite = [](const btVector3& v) {
        return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
    };
    const btMatrix3x3& r = pose.getBasis();
    if (finite(pose.getOrigin()) && finite(r[0]) && finite(r[1]) && finite(r[2]) && finite(body.getLinearVelocity()) &&
        finite(body.getAngularVelocity()) && finite(body.getTotalForce()) && finite(body.getTotalTorque()))
        return false;
    Debug::LogError("physics: the body of '" + rb.gameObject().path() +
                    "' has a non-finite pose, speed or force and leaves the simulation");
    b.outOfSimulation = true;
    if (b.inBullet) impl_->world->removeRigidBody(&body);
    b.inBullet = false;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setWorldTransform(detail::bodyFromObject(objectPose(rb.transform()), rb.centerOfMass_));
    forgetPairs(b.id);
    return true;
}

void PhysicsWorld::postStep(float dt) {
    for (Rigidbody* rb : impl_->bodies) {
        BodyState& b = *rb->state_;
        btRigidBody& body = *b.body;
        if (!rb->kinematic_ && dropIfNonFinite(*rb)) continue;
        if (!rb->kinematic_ && body.isActive()) {
            const btTransform obj = detail::objectFromBody(body.getWorldTransform(), rb->centerOfMass_);
            Transform& t = rb->transform();
            t.setPositionAndRotation(vec(obj.getOrigin()), detail::quat(obj.getRotation()));
            b.stamp = t.changeStamp();
        }
        if (!b.vehicle) continue;
        detail::Vehicle& v = *b.vehicle;
        for (size_t i = 0; i < b.wheels.size(); ++i) {
            WheelCollider& w = *b.wheels[i];
            const int slot = static_cast<int>(i);
            const double spin = v.outputs[i].spin;
            w.rpm_ = static_cast<float>((spin - w.lastSpin_) / dt * 60.0 / (2.0 * math::kPi));
            w.spin_ = w.lastSpin_ = spin;
            w.grounded_ = v.getWheelInfo(slot).m_raycastInfo.m_isInContact;
            v.wheelPose(slot, w.posePosition_, w.poseRotation_);
            w.hasPose_ = true;
        }
    }
}

} // namespace engine
