// Ray casts and overlap queries, and the Physics facade of game code.

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::Proxy;

namespace {

// Also keeps the ray's end point finite: an infinite maxDistance multiplied by a zero direction
// component would give NaN.
constexpr float kLongestRay = 100000; // m; "infinite" rays stop here

// Bit n of the mask stands for layer n: a collider on layer 3 passes a mask of 8, since 8 >> 3
// leaves 1. The shift needs a layer in 0..31.
bool onLayer(const Collider& c, uint32_t mask) { return (mask >> c.gameObject().layer()) & 1u; }

/// The nearest hit on a non-trigger collider on the mask's layers that the ray does not start in,
/// never on the body `ignore` (null: none).
struct QueryRay : btCollisionWorld::RayResultCallback {
    QueryRay(const btVector3& from, uint32_t mask, const detail::BodyState* ignore)
        : from(from), mask(mask), ignore(ignore) {}
    // Refuses whole objects before their shape is tested. A standalone collider's layer can be
    // settled here; a body's colliders may sit on different layers, so the body passes and
    // addSingleResult decides for the child that was hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy* p = detail::proxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!p || p->kind == Proxy::Kind::Trigger || (ignore && p->body == ignore)) return false;
        return !p->collider || onLayer(*p->collider, mask); // a body's children are checked per hit
    }
    // Does not compare fractions itself: it relies on being offered only hits nearer than
    // m_closestHitFraction. A refused hit leaves that fraction as it was, so a collider farther
    // along the ray can still be found.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c =
            detail::colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c || c->isTrigger() || !onLayer(*c, mask) || c->containsPoint(detail::vec(from)))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        // A local normal is only rotated into world space; it is a direction, so the object's
        // position plays no part.
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    btVector3 from;
    uint32_t mask;
    const detail::BodyState* ignore;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
};

// Collects into the caller's vector each collider that the probe object touches, once, in the
// order found.
struct Overlap : btCollisionWorld::ContactResultCallback {
    Overlap(const btCollisionObject& probe, uint32_t mask, bool triggers, std::vector<Collider*>& out)
        : probe(probe), mask(mask), triggers(triggers), out(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy* p = detail::proxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return p && (triggers || p->kind != Proxy::Kind::Trigger);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance is a gap: Bullet can report contact points for shapes that are close
        // but still apart. Exactly zero counts as an overlap.
        if (cp.getDistance() > 0) return 0;
        // The probe may come as either of the two objects, so it is told apart by address; the
        // child index must then be taken from the other side.
        const bool probeFirst = w0->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = detail::colliderOf(other, probeFirst ? index1 : index0);
        if (!c || (!triggers && c->isTrigger()) || !onLayer(*c, mask)) return 0;
        // One collider can yield several contact points, hence the search before adding.
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return 0;
    }
    const btCollisionObject& probe;
    uint32_t mask;
    bool triggers;
    std::vector<Collider*>& out;
};

} // namespace

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

// Writes `hit` only when it returns true; on a miss or refused input the caller's values stay.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, const Rigidbody* ignore) {
    const float len = glm::length(direction);
    // The negated comparisons also refuse NaN, which would slip through `len <= 1e-6f`.
    if (!(len > 1e-6f) || !(maxDistance > 0) || !std::isfinite(len)) return false;
    flush();
    const float distance = std::min(maxDistance, kLongestRay);
    const btVector3 from = detail::bt(origin);
    // The direction need not be unit length: (0, 0, 2) with maxDistance 10 ends 10 m along Z, and
    // a hit at fraction 0.25 is then reported at distance 2.5.
    const btVector3 to = detail::bt(origin + direction / len * distance);
    // Read after the flush. A body without state has nothing in the world to ignore, so the ray is
    // cast as if none had been given.
    const detail::BodyState* ignored = ignore ? ignore->state_.get() : nullptr;
    QueryRay ray(from, layerMask, ignored);
    detail::castRay(*impl_->world, from, to, ray, &impl_->rayRegion, ignored ? ignored->body.get() : nullptr);
    if (!ray.collider) return false;
    hit.point = detail::vec(from.lerp(to, ray.m_closestHitFraction));
    // A hit without a usable normal gets one pointing back along the ray, so callers receive a
    // unit vector either way.
    hit.normal = ray.normal.fuzzyZero() ? -direction / len : detail::vec(ray.normal.normalized());
    hit.distance = ray.m_closestHitFraction * distance;
    hit.collider = ray.collider;
    hit.rigidbody = ray.collider->attachedRigidbody();
    return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                           const Rigidbody* ignore) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, ignore);
}

uint64_t PhysicsWorld::openRaycastRegion(const Vec3& lo, const Vec3& hi) {
    flush(); // what is pending joins first, so the leaves read are those the rays would meet
    Impl& m = *impl_;
    // Sorting each component lets callers pass any two opposite corners: (5, 0, 0) and (2, 1, 3)
    // become (2, 0, 0) and (5, 1, 3).
    m.rayRegion.gather(*m.broadphase, detail::bt(glm::min(lo, hi)), detail::bt(glm::max(lo, hi)));
    return ++m.rayRegionTicket;
}

void PhysicsWorld::closeRaycastRegion(uint64_t ticket) {
    Impl& m = *impl_;
    // There is one region, and a later open replaces it. If ticket 2 was opened after ticket 1,
    // closing 1 does nothing and closing 2 ends the region; the first is not restored, and rays
    // walk the broadphase again.
    if (ticket == m.rayRegionTicket) m.rayRegion.close();
}

int PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                bool includeTriggers) {
    // Cleared before the radius check, so a refused query leaves no earlier results behind.
    out.clear();
    if (!(radius > 0)) return 0;
    flush();
    btSphereShape sphere(radius);
    // The probe lives on the stack for this one test and is not added to the world; it only points
    // to the sphere, which must therefore outlive it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::bt(center)));
    Overlap overlap(probe, layerMask, includeTriggers, out);
    impl_->world->contactTest(&probe, overlap);
    return static_cast<int>(out.size());
}

// --- facade ----------------------------------------------------------------------------------------

RaycastRegion::RaycastRegion(const Vec3& lo, const Vec3& hi) : physics_(PhysicsWorld::get()) {
    if (physics_) ticket_ = physics_->openRaycastRegion(lo, hi);
}

RaycastRegion::~RaycastRegion() {
    // Uses the world found at construction, which must still exist here.
    if (physics_) physics_->closeRaycastRegion(ticket_);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                      const Rigidbody* ignore) {
    PhysicsWorld* p = PhysicsWorld::get();
    return p && p->Raycast(origin, direction, maxDistance, layerMask, ignore);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      const Rigidbody* ignore) {
    PhysicsWorld* p = PhysicsWorld::get();
    return p && p->Raycast(origin, direction, hit, maxDistance, layerMask, ignore);
}

int Physics::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask) {
    PhysicsWorld* p = PhysicsWorld::get();
    if (!p) {
        // Without a world the result is still emptied, as the real query would do.
        out.clear();
        return 0;
    }
    return p->overlapSphere(center, radius, out, layerMask);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The world stores whether two layers collide, the opposite of `ignore`, hence the negation
    // here and in the getter.
    if (PhysicsWorld* p = PhysicsWorld::get()) p->setLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsWorld* p = PhysicsWorld::get();
    return p && !p->layerCollision(layerA, layerB);
}

Vec3 Physics::gravity() {
    PhysicsWorld* p = PhysicsWorld::get();
    return p ? p->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(const Vec3& g) {
    // Without a world the value is dropped, and gravity() goes on answering its default.
    if (PhysicsWorld* p = PhysicsWorld::get()) p->setGravity(g);
}

} // namespace engine
