#include "engine/physics/vehicle.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"

namespace engine::detail {

namespace {

constexpr float kGravity = 9.81f; // static wheel load; the world's gravity may be turned off in flight
// A wheel off the ground keeps this share of its spin rate every 1/kAirSpinStepsPerSecond s.
constexpr double kAirSpinKept = 0.99;
constexpr double kAirSpinStepsPerSecond = 50;

/// The closest hit that a wheel can stand on.
struct WheelRay : btCollisionWorld::RayResultCallback {
    WheelRay(const btCollisionObject& self, uint32_t layers) : self(self), layers(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Proxy* p = proxyOf(o);
        if (o == &self || !p || p->kind == Proxy::Kind::Trigger) return false;
        return p->body != nullptr || ((layers >> p->layer) & 1u);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const Proxy* p = proxyOf(r.m_collisionObject);
        if (p && p->body) { // a body's children sit on their own layers
            Collider* c =
                colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
            if (!c || !((layers >> c->gameObject().layer()) & 1u)) return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    const btCollisionObject& self;
    uint32_t layers;
    btVector3 normal{0, 1, 0};
};

btVector3 column(const btMatrix3x3& m, int i) { return btVector3(m[0][i], m[1][i], m[2][i]); }

/// std::fmod(a, 2 pi), exactly, without its bit-by-bit loop: a spin of thousands of radians is
/// hundreds of steps there. The remainder is always representable, so a - q 2pi with the right
/// whole q, in one rounding (fma), is exact; a q off by one shows as a result out of range, and
/// that rare case goes to fmod.
double turnRemainder(double a) {
    constexpr double kTurn = 2.0 * SIMD_PI;
    if (!std::isfinite(a)) return std::fmod(a, kTurn);
    const double q = std::trunc(a / kTurn);
    const double r = std::fma(-q, kTurn, a);
    if (a >= 0 ? (r < 0 || r >= kTurn) : (r > 0 || r <= -kTurn)) return std::fmod(a, kTurn);
    return r == 0 ? std::copysign(0.0, a) : r;
}

} // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    WheelRay ray(self_, layers);
    // Boxes and spheres are solved exactly; on other shapes Bullet's default convex test would
    // drift by tenths of a metre (a parked bus would bounce), GJK does not.
    ray.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    detail::castRay(world_, from, to, ray, region_, &self_);
    if (!ray.hasHit()) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, ray.m_closestHitFraction);
    result.m_hitNormalInWorld = ray.normal.fuzzyZero() ? btVector3(0, 1, 0) : ray.normal.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btCollisionObject*>(ray.m_collisionObject);
}

void WheelRaycaster::openRegion(const btVector3& lo, const btVector3& hi) {
    if (region_) region_->gather(*broadphase_, lo, hi);
}

void WheelRaycaster::closeRegion() {
    if (region_) region_->close();
}

Vehicle::Vehicle(btRigidBody& chassis, std::unique_ptr<WheelRaycaster> raycaster)
    : btRaycastVehicle(btVehicleTuning(), &chassis, raycaster.get()), raycaster_(std::move(raycaster)) {
    // Our axes: +X right, +Y up, +Z forward.
    setCoordinateSystem(0, 1, 2);
}

void Vehicle::addWheelAt(const btVector3& connection, float travel, float radius) {
    btVehicleTuning tuning;
    tuning.m_maxSuspensionTravelCm = travel * 100;
    // Bullet's own spring is not used (suspend() is ours), but keep its numbers sane.
    tuning.m_maxSuspensionForce = 1e7f;
    addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), travel, radius, tuning, connection.z() > 0);
    inputs.emplace_back();
    outputs.emplace_back();
    contacts_.emplace_back();
    steer_.emplace_back();
    poseSteer_.emplace_back();
    patches_.reserve(inputs.size());
}

btVector3 Vehicle::tyreForward(int wheel) {
    const btMatrix3x3& basis = getChassisWorldTransform().getBasis();
    math::KeptSinCos& steer = steer_[static_cast<size_t>(wheel)];
    steer.set(inputs[static_cast<size_t>(wheel)].steerRadians);
    // Turning +Z toward +X about the chassis' up axis.
    return (column(basis, 2) * steer.cos + column(basis, 0) * steer.sin).normalized();
}

void Vehicle::updateVehicle(btScalar step) {
    btRigidBody& chassis = *getRigidBody();
    const int n = getNumWheels();
    // Each wheel's ray runs from its mount the travel and the radius down: all of them lie in a
    // box around the mounts that far out, and the broadphase is asked once for the box.
    const btTransform& pose = getChassisWorldTransform();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        const WheelInput& in = inputs[static_cast<size_t>(i)];
        w.m_steering = in.steerRadians;
        w.m_wheelsRadius = in.radius;
        w.m_suspensionRestLength1 = in.travel;
        w.m_maxSuspensionTravelCm = in.travel * 100;
        const btVector3 mount = pose(w.m_chassisConnectionPointCS);
        const btScalar reach = in.travel + in.radius;
        lo.setMin(mount - btVector3(reach, reach, reach));
        hi.setMax(mount + btVector3(reach, reach, reach));
    }
    raycaster_->openRegion(lo, hi);
    for (int i = 0; i < n; ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        rayCast(w);
        // The ray allows the wheel up to the travel below its centre, never above it.
        w.m_raycastInfo.m_suspensionLength =
            btClamped(w.m_raycastInfo.m_suspensionLength, btScalar(0), btScalar(inputs[static_cast<size_t>(i)].travel));
    }
    raycaster_->closeRegion();
    // A kinematic chassis holds its wheels still.
    if (chassis.isStaticOrKinematicObject() || chassis.getInvMass() <= 0) {
        for (auto& o : outputs) {
            o.spinRate = 0;
            o.load = 0;
        }
        return;
    }
    const btScalar speed = column(getChassisWorldTransform().getBasis(), 2).dot(chassis.getLinearVelocity());
    const int sub = std::clamp(std::abs(speed) < substepSpeed ? stepsBelow : stepsAbove, 1, 32);
    const btScalar h = step / static_cast<btScalar>(sub);
    touch();
    for (int s = 0; s < sub; ++s) {
        suspend(h);
        grip(h);
        roll(h);
    }
}

void Vehicle::touch() {
    // Bullet moves the chassis after the vehicle, so the contacts hold for every sub-step.
    btRigidBody& chassis = *getRigidBody();
    const btVector3 com = chassis.getCenterOfMassPosition();
    const btVector3 up = column(getChassisWorldTransform().getBasis(), 1);
    const btVector3 linear = chassis.getLinearFactor() * chassis.getInvMass();
    const btMatrix3x3& invInertia = chassis.getInvInertiaTensorWorld();
    const btVector3& angular = chassis.getAngularFactor();
    const int n = getNumWheels();
    for (int i = 0; i < n; ++i) {
        const btWheelInfo& w = m_wheelInfo[i];
        Contact& c = contacts_[static_cast<size_t>(i)];
        c.rolling = tyreForward(i);
        c.grips = false;
        if (!w.m_raycastInfo.m_isInContact) continue;
        c.normal = w.m_raycastInfo.m_contactNormalWS;
        c.at = w.m_raycastInfo.m_contactPointWS - com;
        c.spring = {c.normal, c.at.cross(c.normal), linear * c.normal,
                    invInertia * c.at.cross(c.normal * chassis.getLinearFactor()) * angular};
        btVector3 forward = c.rolling - c.normal * c.normal.dot(c.rolling);
        if (forward.fuzzyZero()) continue;
        forward.normalize();
        const btVector3 side = c.normal.cross(forward).normalized(); // toward the tyre's right
        // Side forces act nearer the centre of mass: a car leans less than its tyres' grip would make it.
        const btVector3 atSide = c.at - up * (up.dot(c.at) * (1 - kRollInfluence));
        c.kForward = chassis.computeImpulseDenominator(com + c.at, forward);
        c.kSide = chassis.computeImpulseDenominator(com + atSide, side);
        if (c.kForward <= 0 || c.kSide <= 0) continue;
        // The velocity of a point along a direction is dir . v + (r x dir) . w; a unit impulse
        // along it changes v and w by these.
        c.forward = {forward, c.at.cross(forward), linear * forward,
                     invInertia * c.at.cross(forward * chassis.getLinearFactor()) * angular};
        c.side = {side, atSide.cross(side), linear * side,
                  invInertia * atSide.cross(side * chassis.getLinearFactor()) * angular};
        c.grips = true;
    }
}

void Vehicle::suspend(btScalar h) {
    // Spring force is zero at `target` of the travel plus the wheel's share of the weight, so a
    // vehicle at rest sits at its target whatever its mass; the damper opposes the closing speed.
    // Like the tyre solve, it works on copies of the chassis velocities, through the contact's
    // precomputed response to an impulse along its normal.
    btRigidBody& chassis = *getRigidBody();
    const int n = getNumWheels();
    const btScalar mass = btScalar(1) / chassis.getInvMass();
    const btScalar share = mass * kGravity / static_cast<btScalar>(n);
    btVector3 v = chassis.getLinearVelocity(), w = chassis.getAngularVelocity();
    for (int i = 0; i < n; ++i) {
        btWheelInfo& wheel = m_wheelInfo[i];
        const WheelInput& in = inputs[static_cast<size_t>(i)];
        WheelOutput& out = outputs[static_cast<size_t>(i)];
        const Contact& c = contacts_[static_cast<size_t>(i)];
        out.load = 0;
        wheel.m_wheelsSuspensionForce = 0;
        if (!wheel.m_raycastInfo.m_isInContact) continue;
        const btScalar compression = in.travel - wheel.m_raycastInfo.m_suspensionLength;
        const btScalar closing = -c.spring.speed(v, w);
        btScalar force = share + in.spring * (compression - in.target * in.travel) + in.damper * closing;
        force = btClamped(force, btScalar(0), share * kMaxLoadFactor);
        out.load = force;
        wheel.m_wheelsSuspensionForce = force;
        c.spring.push(v, w, force * h);
    }
    chassis.setLinearVelocity(v);
    chassis.setAngularVelocity(w);
}

void Vehicle::grip(btScalar h) {
    // Each tyre on the ground is a friction patch with an accumulated impulse along and across
    // the tyre, solved a few times over all wheels. Along the tyre: the drive impulse, plus a
    // brake impulse (brake torque and rolling resistance) that stops the patch but never pushes
    // it backwards. Both directions share one friction ellipse scaled by the load, so a spinning
    // or locked tyre also loses side grip. Brake and drive on the same wheel net out: a brake
    // stronger than the drive holds the car, a weaker one only slows it.
    btRigidBody& chassis = *getRigidBody();
    // The solve works on copies of the chassis velocities and writes them back once.
    btVector3 v = chassis.getLinearVelocity();
    btVector3 w = chassis.getAngularVelocity();
    patches_.clear();
    for (int i = 0; i < getNumWheels(); ++i) {
        const Contact& c = contacts_[static_cast<size_t>(i)];
        const WheelInput& in = inputs[static_cast<size_t>(i)];
        const btScalar load = outputs[static_cast<size_t>(i)].load;
        if (!c.grips || load <= 0) continue;
        Patch p;
        p.contact = &c;
        p.gripForward = kForwardGrip * in.forwardStiffness * load * h;
        p.gripSide = kSideGrip * in.sideStiffness * load * h;
        p.drive = in.motorTorque / in.radius * h;
        p.brake = (in.brakeTorque / in.radius + kRollingResistance * load) * h;
        patches_.push_back(p);
    }
    for (Patch& p : patches_) { // the drive first; the solve below takes back what the tyre cannot hold
        p.accForward = p.drive;
        p.contact->forward.push(v, w, p.drive);
    }
    for (int iteration = 0; iteration < kGripIterations; ++iteration) {
        for (Patch& p : patches_) {
            const Contact& c = *p.contact;
            const btScalar vForward = c.forward.speed(v, w);
            const btScalar vSide = c.side.speed(v, w);
            const btScalar brakeBefore = p.accForward - p.drive;
            const btScalar brake = btClamped(brakeBefore - vForward / c.kForward, -p.brake, p.brake);
            btScalar along = p.drive + brake;
            btScalar across = p.accSide - vSide / c.kSide;
            const btScalar fa = p.gripForward > 0 ? along / p.gripForward : (along != 0 ? BT_LARGE_FLOAT : 0);
            const btScalar fs = p.gripSide > 0 ? across / p.gripSide : (across != 0 ? BT_LARGE_FLOAT : 0);
            const btScalar e = fa * fa + fs * fs;
            if (e > 1) {
                const btScalar scale = 1 / std::sqrt(e);
                along *= scale;
                across *= scale;
            }
            c.forward.push(v, w, along - p.accForward);
            c.side.push(v, w, across - p.accSide);
            p.accForward = along;
            p.accSide = across;
        }
    }
    chassis.setLinearVelocity(v);
    chassis.setAngularVelocity(w);
}

void Vehicle::roll(btScalar h) {
    // The wheel turns with the ground under it (no slip is modelled in the spin); off the ground
    // it keeps turning and slows down slowly.
    btRigidBody& chassis = *getRigidBody();
    for (int i = 0; i < getNumWheels(); ++i) {
        btWheelInfo& w = m_wheelInfo[i];
        WheelOutput& out = outputs[static_cast<size_t>(i)];
        const Contact& c = contacts_[static_cast<size_t>(i)];
        if (w.m_raycastInfo.m_isInContact) {
            const btVector3 v = chassis.getVelocityInLocalPoint(c.at);
            out.spinRate = c.rolling.dot(v) / inputs[static_cast<size_t>(i)].radius;
        } else {
            out.spinRate *= std::pow(kAirSpinKept, static_cast<double>(h) * kAirSpinStepsPerSecond);
        }
        out.spin += out.spinRate * h;
        // Bullet's own wheel angle (m_rotation) is left alone: only Bullet's vehicle update and
        // its wheel transforms read it, and neither runs here (wheelPose is ours).
    }
}

void Vehicle::wheelPose(int wheel, Vec3& position, Quat& rotation) const {
    const btTransform& chassis = getChassisWorldTransform();
    const btWheelInfo& w = m_wheelInfo[wheel];
    const btVector3 centre = chassis(w.m_chassisConnectionPointCS) +
                             chassis.getBasis() * (w.m_wheelDirectionCS * w.m_raycastInfo.m_suspensionLength);
    position = vec(centre);
    const double spin = outputs[static_cast<size_t>(wheel)].spin;
    // glm::angleAxis(steer, up), its half angle's sine and cosine kept while the steer holds.
    math::KeptSinCos& half = poseSteer_[static_cast<size_t>(wheel)];
    half.set(inputs[static_cast<size_t>(wheel)].steerRadians * 0.5f);
    const Quat steer(half.cos, Vec3(0, 1, 0) * half.sin);
    const Quat roll = glm::angleAxis(static_cast<float>(turnRemainder(spin)), Vec3(1, 0, 0));
    rotation = math::normalize(quat(chassis.getRotation()) * steer * roll);
}

} // namespace engine::detail
