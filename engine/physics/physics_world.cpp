/*
 * Keeps rigid bodies, colliders and wheels registered in a Bullet world. Joining mostly queues a
 * part and marks the world dirty; the next flush has resolvePending look up the nearest body above
 * each part and attach it, then rebuilds bodies, then vehicles. Solid colliders under a body
 * become children of its compound shape, while triggers and colliders with no body get Bullet
 * objects of their own. Each Bullet object points back to a proxy, which the pair filter and
 * colliderOf read. Remembered pairs are keyed by id, so a collider that is detached and queued
 * again takes a new one.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

using detail::BodyState;
using detail::bt;
using detail::ColliderState;
using detail::objectPose;
using detail::Proxy;
using detail::vec;

namespace {

constexpr float kFriction = 0.6f;      // contact friction of every collider
constexpr float kSleepLinear = 0.1f;   // m/s below which a body may fall asleep
constexpr float kSleepAngular = 0.1f;  // rad/s
constexpr size_t kPairsReserved = 512; // touching pairs and events a step before the lists grow

// A mirrored object has a negative scale, but its shape needs plain sizes: (-2, 1, 1) becomes (2,
// 1, 1).
Vec3 positive(const Vec3& v) { return Vec3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); }

// Removes one occurrence, the last, and does nothing when the value is absent.
template <class T>
void eraseValue(std::vector<T*>& list, const T* value) {
    // From the back: a scene leaves last object first, so the value is found at the end. For the
    // short lists (a body's parts and wheels; bodies and wheels number in the tens); colliders,
    // which number in the tens of thousands, are in ColliderLists.
    auto it = std::find(list.rbegin(), list.rend(), value);
    // A reverse iterator's base() is one past its element, hence the step before the conversion:
    // for a match at index 2 of 3, base() is the end and next(it).base() is index 2.
    if (it != list.rend()) list.erase(std::next(it).base());
}

} // namespace

namespace detail {

// Turns what Bullet reports into a collider. A trigger or standalone object names its collider in
// the proxy; a body's proxy names only the body, so the child index picks the part. Null means no
// proxy, or a body without solid parts.
Collider* colliderOf(const btCollisionObject* object, int childIndex) {
    const Proxy* p = proxyOf(object);
    if (!p) return nullptr;
    if (p->collider) return p->collider;
    if (!p->body || !p->body->shape) return nullptr;
    const btCompoundShape& s = *p->body->shape;
    const int n = s.getNumChildShapes();
    if (n == 0) return nullptr;
    // An index that names no child, such as -1, falls back to the first part, so the contact or
    // hit still has a collider.
    if (childIndex < 0 || childIndex >= n) childIndex = 0;
    // attachCollider stores this pointer in each shape, so a shape must not stay in the compound
    // after its collider is gone.
    return static_cast<Collider*>(s.getChildShape(childIndex)->getUserPointer());
}

// Decides whether two objects may pair: the layers must agree first, then triggers follow their
// own rules, and two solid objects need at least one dynamic body between them.
bool pairAllowed(const Proxy& a, const Proxy& b, const PhysicsWorld& world) {
    if (!world.layerCollision(a.layer, b.layer)) return false;
    using K = Proxy::Kind;
    if (a.kind == K::Trigger || b.kind == K::Trigger) {
        if (a.kind == K::Trigger && b.kind == K::Trigger) return false;
        const Proxy& other = a.kind == K::Trigger ? b : a;
        const Proxy& trigger = a.kind == K::Trigger ? a : b;
        // Triggers never see colliders that stay put (roads under a pick-up zone), nor the
        // body they ride on.
        if (other.kind == K::Static) return false;
        // The null test matters: a standalone trigger and a moved static both have no body, and
        // comparing the two nulls alone would refuse the pair.
        return !(trigger.body && trigger.body == other.body);
    }
    return a.kind == K::Dynamic || b.kind == K::Dynamic;
}

} // namespace detail

// Bullet asks this before it stores an overlapping pair. An object without a proxy pairs with
// nothing.
bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Proxy* a = detail::proxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Proxy* b = detail::proxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    return detail::pairAllowed(*a, *b, world);
}

// --- world --------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    // All bits set in all rows: every layer meets every other until setLayerCollision clears a
    // bit.
    for (auto& row : layerMatrix_) row = kAllLayers;
    // Goes ahead of the Bullet parts made below, so their allocations already come from the
    // recycling pool.
    detail::installBulletMemory();
    Impl& m = *impl_;
    m.filter = std::make_unique<Impl::PairFilter>(*this);
    // Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, 4.5 MB
    // made and written at once, where the game's busiest world (the 200-car city) keeps under 20
    // manifolds. Past the pools Bullet takes more from btAlignedAlloc, which is our recycling pool.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    // The Bullet world receives plain pointers to these four parts and owns none of them, so they
    // are made before it and have to outlive it.
    m.config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    m.dispatcher = std::make_unique<btCollisionDispatcher>(m.config.get());
    m.broadphase = std::make_unique<detail::Broadphase>();
    m.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m.world = std::make_unique<btDiscreteDynamicsWorld>(m.dispatcher.get(), m.broadphase.get(), m.solver.get(),
                                                        m.config.get());
    m.world->setGravity(bt(gravity_));
    // Objects that sleep or never move keep their bounds; we update the ones we move.
    m.world->setForceUpdateAllAabbs(false);
    // The filter must be in place before the first object joins, because pairs already stored are
    // not asked about again.
    m.world->getPairCache()->setOverlapFilterCallback(m.filter.get());
    // Room for a busy street's touching pairs from the start, so the lists do not grow (and
    // allocate) in the middle of play as traffic thickens.
    for (auto* list : {&m.triggerPairs, &m.triggerScratch, &m.contactPairs, &m.contactScratch})
        list->reserve(kPairsReserved);
    m.events.reserve(kPairsReserved);
}

PhysicsWorld::~PhysicsWorld() {
    // The world removes its objects before its services, so nothing should be left; if
    // something is, it leaves Bullet here and forgets this world.
    Impl& m = *impl_;
    // The loops walk copies because each removal edits the list being walked. Wheels and colliders
    // go before bodies, since detaching them reads the state of their host, and removeBody then
    // finds no parts left to queue again.
    for (WheelCollider* w : std::vector<WheelCollider*>(m.wheels)) removeWheel(*w);
    for (Collider* c : std::vector<Collider*>(m.colliders.items)) {
        if (!c) continue;
        removeCollider(*c);
        c->physics_ = nullptr;
    }
    for (Rigidbody* rb : std::vector<Rigidbody*>(m.bodies)) {
        removeBody(*rb);
        rb->physics_ = nullptr;
    }
}

// Null when there is no current world or when it has no physics service.
PhysicsWorld* PhysicsWorld::get() {
    World* w = World::current();
    return w ? w->service<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::setGravity(const Vec3& g) {
    gravity_ = g;
    impl_->world->setGravity(bt(g));
    // Bodies carry BT_DISABLE_WORLD_GRAVITY, so the world's setting does not reach them and each
    // needs its own value, zero for those that opt out or are kinematic.
    for (Rigidbody* rb : impl_->bodies)
        rb->state_->body->setGravity(rb->useGravity_ && !rb->kinematic_ ? bt(g) : btVector3(0, 0, 0));
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    // A layer is a bit index in a 32-bit row, so numbers outside 0 to 31 are ignored rather than
    // shifted by.
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    const uint32_t before = layerMatrix_[a];
    // Both rows are written to keep the matrix symmetric: for layers 3 and 5, bit 5 of row 3 and
    // bit 3 of row 5 change together. That is why comparing row a alone is enough to detect a
    // change.
    auto set = [&](int row, int col) {
        if (collide) layerMatrix_[row] |= 1u << col;
        else layerMatrix_[row] &= ~(1u << col);
    };
    set(a, b);
    set(b, a);
    if (layerMatrix_[a] != before) refilterAll();
}

bool PhysicsWorld::layerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMatrix_[a] >> b) & 1u;
}

// A layer out of range gets an empty mask, which matches no layer.
uint32_t PhysicsWorld::layerCollisionMask(int layer) const { return layer < 0 || layer > 31 ? 0 : layerMatrix_[layer]; }

void PhysicsWorld::refilterAll() {
    // Bullet keeps the pairs it has; taking every object out and in again re-asks the filter.
    Impl& m = *impl_;
    for (Rigidbody* rb : m.bodies) {
        BodyState& b = *rb->state_;
        if (!b.inBullet) continue;
        m.world->removeRigidBody(b.body.get());
        m.world->addRigidBody(b.body.get());
        // The wheel rays hold their own copy of the mask, taken when the vehicle was built, so it
        // has to be refreshed here.
        if (b.vehicle) b.vehicle->raycaster().layers = layerCollisionMask(b.proxy.layer);
    }
    for (Collider* c : m.colliders.items) {
        if (!c) continue;
        ColliderState& s = *c->state_;
        // Pending colliders and the solid parts of a body have no object of their own; the parts
        // were asked about again through their body above.
        if (!s.object) continue;
        m.world->removeCollisionObject(s.object.get());
        m.world->addCollisionObject(s.object.get());
    }
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

// Appends the collider and records its index in the state field that `place` selects for this
// list, so that removal needs no search. The collider must have its state by now.
void detail::ColliderList::push(Collider& c) {
    // A full list with holes closes them up rather than grow: colliders that keep leaving and
    // joining (stop bars each light cycle) then never make it allocate.
    if (holes && items.size() == items.capacity()) compact();
    (*c.state_).*place = items.size();
    items.push_back(&c);
}

// Leaves a null hole instead of shifting the rest, so the other recorded indices stay right. Code
// that walks items has to skip nulls.
void detail::ColliderList::remove(Collider& c) {
    size_t& at = (*c.state_).*place;
    // A collider that is not in this list is ignored; SIZE_MAX, set on removal, fails the range
    // test.
    if (at >= items.size() || items[at] != &c) return;
    items[at] = nullptr;
    at = SIZE_MAX;
    ++holes;
    // Holes at the end are dropped at once: removing B from [A, null, B] leaves [A].
    while (!items.empty() && !items.back()) {
        items.pop_back();
        --holes;
    }
    // Closing up waits until holes exceed 8 and fill more than half the slots: with 20 slots, 10
    // holes stay and 11 trigger it. This spreads the cost of a full pass over many removals.
    if (holes > 8 && holes * 2 > items.size()) compact();
}

// Slides the live colliders down in their order and rewrites their recorded indices. It moves
// entries, so it must not happen while someone walks the list.
void detail::ColliderList::compact() {
    size_t out = 0;
    for (Collider* c : items)
        if (c) {
            (*c->state_).*place = out;
            items[out++] = c;
        }
    items.resize(out);
    holes = 0;
}
int PhysicsWorld::vehicleCount() const {
    int n = 0;
    for (Rigidbody* rb : impl_->bodies)
        if (rb->state_->vehicle) ++n;
    return n;
}

// --- bodies -----------------------------------------------------------------------------------------

Rigidbody* PhysicsWorld::findHostBody(const GameObject& obj) const {
    // The walk starts at the object itself and goes up through its parents, so the nearest body
    // wins.
    for (const Transform* t = &obj.transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        // A Rigidbody without state has not joined this world or has left it; the search passes
        // over it to the next one above.
        if (rb && rb->state_) return rb;
    }
    return nullptr;
}

// Builds the Bullet body but does not add it to the Bullet world: that happens in rebuildBody at
// the next flush, once the colliders are attached and the mass can be worked out.
void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.state_) return;
    Impl& m = *impl_;
    auto st = std::make_unique<BodyState>();
    st->id = nextId();
    st->shape = std::make_unique<btCompoundShape>(true, 0);
    const btTransform pose = detail::bodyFromObject(objectPose(rb.transform()), rb.centerOfMass_);
    // The inertia of (1, 1, 1) is a placeholder that rebuildBody replaces.
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, st->shape.get(), btVector3(1, 1, 1));
    info.m_startWorldTransform = pose;
    info.m_friction = kFriction;
    info.m_restitution = 0;
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    st->body = std::make_unique<btRigidBody>(info);
    st->proxy.kind = rb.kinematic_ ? Proxy::Kind::Kinematic : Proxy::Kind::Dynamic;
    st->proxy.layer = rb.gameObject().layer();
    // The proxy points into the heap state. Moving the unique_ptr into the component below keeps
    // that address, so the pointers held by Bullet and the proxy stay valid.
    st->proxy.body = st.get();
    st->proxy.id = st->id;
    st->body->setUserPointer(&st->proxy);
    st->body->setLinearVelocity(bt(rb.velocity_));
    st->body->setAngularVelocity(bt(rb.angularVelocity_));
    rb.state_ = std::move(st);
    m.bodies.push_back(&rb);
    m.dirty = true;

    // Colliders and wheels already in the world below this object belong to it from now on.
    std::vector<Collider*> colliders;
    rb.gameObject().GetComponentsInChildren<Collider>(colliders, false);
    // Pending colliders are skipped because the next flush looks up their host anyway, and those
    // with a nearer body in between stay with it.
    for (Collider* c : colliders)
        if (c->state_ && !c->state_->pending && c->state_->host != &rb && findHostBody(c->gameObject()) == &rb)
            rehome(*c);
    std::vector<WheelCollider*> wheels;
    rb.gameObject().GetComponentsInChildren<WheelCollider>(wheels, false);
    for (WheelCollider* w : wheels) {
        if (!w->registered_ || w->host_ == &rb || findHostBody(w->gameObject()) != &rb) continue;
        // Leaving and joining again queues the wheel, and resolvePending then finds this body as
        // its host.
        removeWheel(*w);
        addWheel(*w);
    }
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    if (!rb.state_) return;
    Impl& m = *impl_;
    BodyState& b = *rb.state_;
    // The speeds are saved in the component before the Bullet body goes, and addBody starts from
    // them if the body joins again.
    rb.velocity_ = vec(b.body->getLinearVelocity());
    rb.angularVelocity_ = vec(b.body->getAngularVelocity());
    if (b.inBullet) m.world->removeRigidBody(b.body.get());
    b.inBullet = false;
    // Its colliders and wheels look for another body (or become static) at the next flush.
    // rehome takes each out of the body's lists, so walk a copy (kept: a body leaves without
    // allocating once the copy has grown).
    for (const std::vector<Collider*>* list : {&b.parts, &b.triggers}) {
        m.leavingScratch.assign(list->begin(), list->end());
        for (Collider* c : m.leavingScratch) rehome(*c);
    }
    m.leavingScratch.clear();
    for (WheelCollider* w : b.wheels) {
        w->leaveVehicle();
        m.pendingWheels.push_back(w);
    }
    forgetPairs(b.id);
    eraseValue(m.bodies, &rb);
    // The state goes last: detachCollider, reached through rehome above, still reads the host's
    // shape and lists from it.
    rb.state_.reset();
    m.dirty = true;
}

void PhysicsWorld::bodySettingsChanged(Rigidbody& rb) {
    if (!rb.state_) return;
    if (rb.state_->inBullet) rebuildBody(rb); // at once: a kinematic switch holds from this moment
    else {
        rb.state_->massDirty = true;
        impl_->dirty = true;
    }
}

void PhysicsWorld::bodyCenterOfMassChanged(Rigidbody& rb) {
    if (!rb.state_) return;
    BodyState& b = *rb.state_;
    // Bullet puts a body's origin at its centre of mass, so child poses are the object-space poses
    // shifted by minus that centre. With the centre at (0, -0.5, 0), a collider at (0, 1, 0)
    // becomes a child at (0, 1.5, 0).
    const btTransform shift(btQuaternion::getIdentity(), -bt(rb.centerOfMass_));
    const int n = b.shape->getNumChildShapes();
    for (int i = 0; i < n; ++i) {
        auto* c = static_cast<Collider*>(b.shape->getChildShape(i)->getUserPointer());
        // The compound's bounds are recomputed only with the last child, once instead of n times.
        b.shape->updateChildTransform(i, shift * c->state_->inBody, i == n - 1);
    }
    // Wheel positions are measured from the centre of mass too, so the vehicle has to be built
    // again.
    if (!b.wheels.empty()) b.vehicleDirty = true;
    b.massDirty = true;
    impl_->dirty = true;
    if (b.inBullet) {
        rebuildBody(rb);
        if (b.vehicleDirty) rebuildVehicle(rb);
    }
}

void PhysicsWorld::teleportBody(Rigidbody& rb) {
    if (!rb.state_ || rb.kinematic_) return; // kinematic bodies move there during the next step
    BodyState& b = *rb.state_;
    const btTransform pose = detail::bodyFromObject(objectPose(rb.transform()), rb.centerOfMass_);
    b.body->setWorldTransform(pose);
    // Bullet keeps a second pose for interpolation; setting both stops the jump from being blended
    // or read as motion.
    b.body->setInterpolationWorldTransform(pose);
    b.body->activate(true);
    // With the stamp taken, the next step does not treat this same move as a new one.
    b.stamp = rb.transform().changeStamp();
    // Refreshes the bounds now, so queries made before the next step find the body at its new
    // place.
    if (b.inBullet) impl_->world->updateSingleAabb(b.body.get());
}

// Brings the Bullet body in line with the component's settings. The body leaves the Bullet world
// first and joins again at the end, because Bullet sorts bodies by their static and kinematic
// flags as they are added.
void PhysicsWorld::rebuildBody(Rigidbody& rb) {
    Impl& m = *impl_;
    BodyState& b = *rb.state_;
    btRigidBody& body = *b.body;
    if (b.inBullet) m.world->removeRigidBody(&body);
    const bool kinematic = rb.kinematic_;
    // The proxy still holds the kind from the last build here; it is updated near the end.
    const bool switched = (b.proxy.kind == Proxy::Kind::Kinematic) != kinematic;

    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (b.shape->getNumChildShapes() > 0) b.shape->calculateLocalInertia(rb.mass_, inertia);
        // A solid ball of radius 0.5 m has 0.4 * 0.25 = 0.1 times its mass, so 1000 kg gives 100
        // on an axis.
        const btScalar fallback = 0.1f * rb.mass_; // a 1 m ball: a body with no colliders still turns
        // Written as a negated comparison so that NaN fails it as well; isfinite catches infinity.
        for (int i = 0; i < 3; ++i)
            if (!(inertia[i] > 1e-6f) || !std::isfinite(inertia[i])) inertia[i] = fallback;
    }
    body.setMassProps(kinematic ? 0 : rb.mass_, inertia);
    // Read after setMassProps, which itself sets or clears the static flag according to the mass.
    int flags = body.getCollisionFlags();
    // A massless body counts as static to Bullet, which would never compute its velocity.
    if (kinematic) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    else flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Without this flag addRigidBody would overwrite the gravity set on the next line with the
    // world's, and a body with useGravity off would fall.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity_ && !kinematic ? bt(gravity_) : btVector3(0, 0, 0));
    body.setDamping(0, 0); // drag is ours (preStep)

    // A factor of 0 blocks an axis and 1 leaves it free: freezing rotation about X and Z gives an
    // angular factor of (0, 1, 0).
    auto free = [&](RigidbodyConstraints flag) { return hasAll(rb.constraints_, flag) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                   free(RigidbodyConstraints::FreezePositionY),
                                   free(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                    free(RigidbodyConstraints::FreezeRotationY),
                                    free(RigidbodyConstraints::FreezeRotationZ)));

    const btTransform pose = detail::bodyFromObject(objectPose(rb.transform()), rb.centerOfMass_);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    // The world-space inertia depends on the rotation, so it follows the new pose.
    body.updateInertiaTensor();
    if (switched || kinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else { // a new constraint holds from now, whatever the body was doing
        // The factors act on later impulses, not on speed the body already has, so that is cut
        // here: with Y frozen, (3, 2, 1) becomes (3, 0, 1).
        body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    }
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    // The wheel list is tested too because flush rebuilds bodies before vehicles, so a new vehicle
    // may not exist yet.
    if (kinematic || b.vehicle || !b.wheels.empty()) body.forceActivationState(DISABLE_DEACTIVATION);
    else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    // Kind and layer are set before the body is added, since adding it can ask the pair filter,
    // which reads them.
    b.proxy.kind = kinematic ? Proxy::Kind::Kinematic : Proxy::Kind::Dynamic;
    b.proxy.layer = rb.gameObject().layer();
    m.world->addRigidBody(&body);
    b.inBullet = true;
    b.massDirty = false;
    b.stamp = rb.transform().changeStamp();
}

void PhysicsWorld::rebuildVehicle(Rigidbody& rb) {
    Impl& m = *impl_;
    BodyState& b = *rb.state_;
    b.vehicleDirty = false;
    if (b.vehicle) {
        b.vehicle.reset();
    }
    // When the last wheel has left, the body gets back its normal activation state and may sleep
    // again.
    if (b.wheels.empty()) {
        if (!rb.kinematic_) {
            b.body->forceActivationState(ACTIVE_TAG);
            b.body->activate(true);
        }
        return;
    }
    auto raycaster = std::make_unique<detail::WheelRaycaster>(*m.world, *b.body, layerCollisionMask(b.proxy.layer),
                                                              m.broadphase.get(), &m.wheelRegion);
    b.vehicle = std::make_unique<detail::Vehicle>(*b.body, std::move(raycaster));
    // Takes a world point into the object's frame and then shifts it to the centre of mass, the
    // frame in which the vehicle keeps its wheels.
    const btTransform toChassis =
        btTransform(btQuaternion::getIdentity(), -bt(rb.centerOfMass_)) * objectPose(rb.transform()).inverse();
    // Wheel i of the body is also input, output and slot i of the vehicle. Because that order is
    // shared, losing one wheel means building the vehicle anew.
    for (size_t i = 0; i < b.wheels.size(); ++i) {
        WheelCollider& w = *b.wheels[i];
        const btVector3 at = toChassis * bt(w.transform().TransformPoint(w.center));
        b.vehicle->addWheelAt(at, std::max(0.0f, w.suspensionDistance), std::max(0.01f, w.radius));
        // The new vehicle continues from the old angle, because postStep derives rpm from the
        // change in spin. Starting at 0 after 50 rad would read as about -23,900 rpm for a step of
        // 0.02 s.
        b.vehicle->outputs[i].spin = w.spin_;
        w.slot_ = static_cast<int>(i);
        // The substep settings belong to the whole vehicle, so when several wheels set them the
        // last in the list wins.
        if (w.substepsSet_) {
            b.vehicle->substepSpeed = w.substepSpeed_;
            b.vehicle->stepsBelow = w.stepsBelow_;
            b.vehicle->stepsAbove = w.stepsAbove_;
        }
    }
    b.body->forceActivationState(DISABLE_DEACTIVATION); // vehicles never sleep
}

// --- colliders -------------------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    if (c.state_) return;
    Impl& m = *impl_;
    // A collider that left before gets its parked state back, with the spare shape and object that
    // attachCollider may reuse.
    c.state_ = c.parked_ ? std::move(c.parked_) : std::make_unique<ColliderState>();
    c.state_->id = nextId();
    m.colliders.push(c);
    m.pending.push(c);
    m.dirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (!c.state_) return;
    Impl& m = *impl_;
    // The order matters: detaching and both list removals read c.state_, so it is parked only
    // after them.
    detachCollider(c);
    m.colliders.remove(c);
    m.pending.remove(c);
    c.parked_ = std::move(c.state_);
}

void PhysicsWorld::colliderChanged(Collider& c) {
    if (!c.state_) return;
    rehome(c);
    // rehome has just put the old shape aside as a spare; dropping it forces makeShape to run even
    // though the scale is unchanged.
    c.state_->spareShape.reset();
}

void PhysicsWorld::rehome(Collider& c) {
    Impl& m = *impl_;
    ColliderState& s = *c.state_;
    // Read before detachCollider, which sets the flag. A collider already waiting must not be
    // queued twice, because the list records only one index for it.
    const bool wasPending = s.pending;
    detachCollider(c);
    s.id = nextId(); // a new pair key: the old pairs are gone without exit events
    if (!wasPending) m.pending.push(c);
    m.dirty = true;
}

// Undoes attachCollider for a trigger on a body, a solid part or a standalone object. For a
// collider that is not attached it only forgets the pairs, so repeating it does no harm.
void PhysicsWorld::detachCollider(Collider& c) {
    Impl& m = *impl_;
    ColliderState& s = *c.state_;
    forgetPairs(s.id);
    if (s.host) {
        BodyState& b = *s.host->state_;
        // Under a body, only triggers have an object of their own; a solid collider has just a
        // shape inside the compound.
        if (s.object) {
            m.world->removeCollisionObject(s.object.get());
            eraseValue(b.triggers, &c);
        } else if (s.shape) {
            b.shape->removeChildShape(s.shape.get());
            eraseValue(b.parts, &c);
            b.massDirty = true;
            m.dirty = true;
            // A sleeping body may have been resting on the part it loses, so it is woken.
            b.body->activate(true);
        }
        s.host = nullptr;
    } else if (s.object) {
        m.world->removeCollisionObject(s.object.get());
        m.standalone.remove(c);
    }
    // Put aside only after Bullet has let go of them, for the next attachCollider to use again.
    if (s.object) s.spareObject = std::move(s.object);
    if (s.shape) s.spareShape = std::move(s.shape);
    s.pending = true;
}

void PhysicsWorld::resolvePending() {
    Impl& m = *impl_;
    for (WheelCollider* w : m.pendingWheels) {
        Rigidbody* host = findHostBody(w->gameObject());
        w->host_ = host;
        w->slot_ = -1;
        // A wheel with no body above stays registered without a slot until a body joins and
        // addBody queues it again.
        if (!host) continue;
        host->state_->wheels.push_back(w);
        host->state_->vehicleDirty = true;
        if (host->state_->inBullet && !host->kinematic_) host->state_->body->forceActivationState(DISABLE_DEACTIVATION);
    }
    m.pendingWheels.clear();
    // attachCollider adds to the standalone list but not to this one, so the walk is not
    // disturbed.
    for (Collider* c : m.pending.items)
        if (c) attachCollider(*c);
    m.pending.clear();
}

void PhysicsWorld::attachCollider(Collider& c) {
    Impl& m = *impl_;
    ColliderState& s = *c.state_;
    s.pending = false;
    Transform& t = c.transform();
    const Vec3 scale = positive(t.lossyScale());
    // The spare shape serves again only when the scale is exactly the one it was built for.
    if (s.spareShape && s.shapeScale == scale) s.shape = std::move(s.spareShape);
    else {
        s.spareShape.reset();
        s.shape = c.makeShape(scale);
        s.shapeScale = scale;
    }
    s.shape->setUserPointer(&c);
    const btTransform pose = bt(t.TransformPoint(c.center_), t.rotation());

    if (Rigidbody* host = findHostBody(c.gameObject())) {
        BodyState& b = *host->state_;
        s.host = host;
        // Relative to the object rather than the centre of mass, so it stays right when that
        // centre moves; carryTriggers and bodyCenterOfMassChanged both build on it.
        s.inBody = objectPose(host->transform()).inverse() * pose;
        if (!c.isTrigger_) {
            b.shape->addChildShape(btTransform(btQuaternion::getIdentity(), -bt(host->centerOfMass_)) * s.inBody,
                                   s.shape.get());
            b.parts.push_back(&c);
            // The new part changes the inertia, which flush recomputes after all pending colliders
            // are attached.
            b.massDirty = true;
            b.body->activate(true);
            return;
        }
        b.triggers.push_back(&c);
        s.proxy = Proxy{Proxy::Kind::Trigger, c.gameObject().layer(), &b, &c, s.id};
    } else {
        m.standalone.push(c);
        s.proxy =
            Proxy{c.isTrigger_ ? Proxy::Kind::Trigger : Proxy::Kind::Static, c.gameObject().layer(), nullptr, &c, s.id};
        // followMovedStatics compares these three: a new stamp means a move, and a new parent or
        // root means that the collider may now have a host.
        s.stamp = t.changeStamp();
        s.parent = t.parent();
        s.root = t.root();
    }

    if (s.spareObject) {
        s.object = std::move(s.spareObject);
        *s.object = btCollisionObject(); // as new, in the same memory
    } else s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setWorldTransform(pose);
    o.setFriction(kFriction);
    o.setRestitution(0);
    o.setUserPointer(&s.proxy);
    if (c.isTrigger_) {
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o.forceActivationState(DISABLE_DEACTIVATION); // sees bodies that sleep inside it
    } else {
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Left inactive, so Bullet neither refreshes its bounds each step nor works on its
        // contacts with sleeping bodies.
        o.forceActivationState(ISLAND_SLEEPING);
        // Bullet moves it to the fixed tree after as many steps as it has stages.
        m.staticTreeRebuildIn = btDbvtBroadphase::STAGECOUNT;
    }
    // Added last, because the pair filter reads the proxy set up above.
    m.world->addCollisionObject(&o);
}

void PhysicsWorld::makeMovedStatic(Collider& c) {
    // A static collider game code moves (walking passengers, a moving hazard): it now pushes
    // bodies awake and may walk into triggers.
    Impl& m = *impl_;
    // Runs for the first move only, since the kind is no longer Static afterwards. The change
    // lasts until attachCollider sets the collider up again.
    ColliderState& s = *c.state_;
    btCollisionObject& o = *s.object;
    m.world->removeCollisionObject(&o);
    s.proxy.kind = Proxy::Kind::MovedStatic;
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    o.forceActivationState(DISABLE_DEACTIVATION);
    m.world->addCollisionObject(&o);
}

// --- wheels ----------------------------------------------------------------------------------------

void PhysicsWorld::addWheel(WheelCollider& w) {
    if (w.registered_) return;
    Impl& m = *impl_;
    w.registered_ = true;
    m.wheels.push_back(&w);
    // The host is looked up at the next flush, so a wheel may join before its body does.
    m.pendingWheels.push_back(&w);
    m.dirty = true;
}

void PhysicsWorld::removeWheel(WheelCollider& w) {
    if (!w.registered_) return;
    Impl& m = *impl_;
    w.registered_ = false;
    eraseValue(m.wheels, &w);
    eraseValue(m.pendingWheels, &w);
    // A wheel still waiting for its first flush has no host, and then there is no vehicle to
    // rebuild.
    if (Rigidbody* host = w.host_) {
        BodyState& b = *host->state_;
        eraseValue(b.wheels, &w);
        b.vehicleDirty = true;
        m.dirty = true;
    }
    w.leaveVehicle();
}

void PhysicsWorld::wheelSubstepsChanged(WheelCollider& w) {
    // Without a slot or a vehicle nothing is copied now; rebuildVehicle takes the values from the
    // wheel later.
    if (!w.host_ || w.slot_ < 0) return;
    BodyState& b = *w.host_->state_;
    if (!b.vehicle) return;
    b.vehicle->substepSpeed = w.substepSpeed_;
    b.vehicle->stepsBelow = w.stepsBelow_;
    b.vehicle->stepsAbove = w.stepsAbove_;
}

} // namespace engine
