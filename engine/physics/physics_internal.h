#pragma once
// Inside the physics layer only: the Bullet objects behind bodies and colliders, what each
// Bullet collision object stands for, and conversions. Game code never includes this.

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/physics/vehicle.h"

namespace engine {
class Collider;
class Rigidbody;
class WheelCollider;
} // namespace engine

namespace engine::detail {

inline btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform bt(const Vec3& p, const Quat& q) { return btTransform(bt(q), bt(p)); }
inline Vec3 vec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
/// An object's world pose as Bullet holds it (no centre-of-mass shift).
inline btTransform objectPose(const Transform& t) { return bt(t.position(), t.rotation()); }

struct BodyState;

/// What a Bullet collision object stands for: its user pointer.
struct Proxy {
    enum class Kind : uint8_t {
        Dynamic,     // a rigid body moved by the simulation
        Kinematic,   // a rigid body that follows its transform
        Static,      // a collider without a body that has not moved since it joined
        MovedStatic, // one that game code has moved: it may now walk into triggers
        Trigger,     // a trigger collider (on a body or not)
    };
    Kind kind = Kind::Static;
    int layer = 0;
    BodyState* body = nullptr;    // the body itself, or the body a trigger rides on
    Collider* collider = nullptr; // the collider of a standalone object (static or trigger)
    uint32_t id = 0;              // pair key part: the body's or the standalone collider's id
};

/// A collider in the physics world.
struct ColliderState {
    uint32_t id = 0;
    bool pending = true;       // waits for the next flush to find its body
    Rigidbody* host = nullptr; // the body it is part of
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object; // standalone: static colliders and every trigger
    // Out of Bullet, the shape and object wait here for the collider to join again (a stop bar
    // switched on every red phase takes no new memory); the shape only while it still fits.
    std::unique_ptr<btCollisionShape> spareShape;
    std::unique_ptr<btCollisionObject> spareObject;
    Vec3 shapeScale{1}; // the object's scale the shape was made for
    Proxy proxy;
    btTransform inBody = btTransform::getIdentity(); // pose relative to the host object's frame
    // Moves of a standalone collider are found by its transform's change stamp; a new parent
    // or root means it may belong to a body now.
    uint64_t stamp = 0;
    const void* parent = nullptr;
    const void* root = nullptr;
    // Places in the world's collider lists (ColliderList), so leaving one takes no search.
    size_t inColliders = SIZE_MAX;
    size_t inPending = SIZE_MAX;
    size_t inStandalone = SIZE_MAX;
};

/// Colliders in the order they joined one of the world's lists, each knowing its place in it
/// (`place`), so one leaves without a search: its place becomes a hole (walks skip holes), holes
/// at the end go at once and the others are closed up once they are half the list. A level
/// cleared piece by piece, in any order, then costs no more than a scene switch.
struct ColliderList {
    explicit ColliderList(size_t ColliderState::*where) : place(where) {}
    std::vector<Collider*> items; // with holes (null)
    size_t holes = 0;
    size_t ColliderState::*place;

    void push(Collider& c);
    void remove(Collider& c); ///< nothing when `c` is not listed
    void clear() {
        items.clear();
        holes = 0;
    }
    size_t size() const { return items.size() - holes; }

private:
    void compact();
};

/// A rigid body in the physics world.
struct BodyState {
    uint32_t id = 0;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    Proxy proxy;
    std::vector<Collider*> parts;    // non-trigger colliders: the compound's children
    std::vector<Collider*> triggers; // trigger colliders riding on the body
    std::vector<WheelCollider*> wheels;
    std::unique_ptr<Vehicle> vehicle;
    bool inBullet = false;
    bool massDirty = true;
    bool vehicleDirty = false;
    bool outOfSimulation = false; // its pose turned non-finite: out of Bullet until re-enabled
    uint64_t stamp = 0;           // transform change stamp after our last write
    btVector3 velocityBeforeStep{0, 0, 0};
};

/// The transform of a body's object from its centre-of-mass transform, and back.
inline btTransform objectFromBody(const btTransform& bodyPose, const Vec3& centerOfMass) {
    return bodyPose * btTransform(btQuaternion::getIdentity(), -bt(centerOfMass));
}
inline btTransform bodyFromObject(const btTransform& objectPose, const Vec3& centerOfMass) {
    return objectPose * btTransform(btQuaternion::getIdentity(), bt(centerOfMass));
}

inline const Proxy* proxyOf(const btCollisionObject* o) {
    return o ? static_cast<const Proxy*>(o->getUserPointer()) : nullptr;
}

/// The collider behind a hit on `object`: the standalone collider, or the compound child
/// `childIndex` of a body (the only child when the index is unknown).
Collider* colliderOf(const btCollisionObject* object, int childIndex);

/// Bullet's tree broadphase, counting its changes: every proxy made, dropped or moved and every
/// pair update (which also re-files proxies between its two trees) moves `version` on, so what was
/// read from the trees is known to be current while it has not moved.
class Broadphase : public btDbvtBroadphase {
public:
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;
    uint64_t version = 0;
};

/// The broadphase leaves whose bounds overlapped a box when it was read, in the order Bullet's
/// ray walk of the two trees meets them (the moving tree, then the fixed one; in each, depth
/// first, second child first). A ray inside the box meets only leaves among these, so testing
/// each against the ray in this order visits exactly what the walk would, in the same order.
class RayRegion {
public:
    RayRegion();
    /// Reads the leaves of `broadphase` overlapping the box [lo, hi].
    void gather(const Broadphase& broadphase, const btVector3& lo, const btVector3& hi);
    void close() { open_ = false; }
    /// Whether the segment lies in the box and the trees are as they were read.
    bool covers(const btVector3& from, const btVector3& to) const;
    const std::vector<const btDbvtNode*>& leaves() const { return leaves_; }

private:
    static constexpr btScalar kMargin = 0.05f; // m
    const Broadphase* broadphase_ = nullptr;   // the one read
    btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
    uint64_t version_ = 0;
    bool open_ = false;
    std::vector<const btDbvtNode*> leaves_;
    std::vector<const btDbvtNode*> stack_; // the walk's, used up to its size
};

/// `world.rayTest` with exact and cheaper answers for boxes and spheres (ray_cast.cpp). Hits on a
/// compound's child carry the child's index as the local shape info's triangle index. With a
/// region that covers the ray, only the region's leaves are tested (same hits, one walk saved);
/// otherwise the ray walks the broadphase.
/// `skip`: an object the callback refuses anyway (the caster's own body), passed over without
/// asking it.
void castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result, const RayRegion* region = nullptr,
             const btCollisionObject* skip = nullptr);

} // namespace engine::detail

#include "engine/core/ref.h"
#include "engine/physics/physics_world.h"

namespace engine {

/// The layer's private state: the Bullet world, what is registered, and the event pairs.
struct PhysicsWorld::Impl {
    /// Decides which pairs of collision objects Bullet looks at (docs/physics.md, "Pairs").
    struct PairFilter : btOverlapFilterCallback {
        explicit PairFilter(const PhysicsWorld& w) : world(w) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
        const PhysicsWorld& world;
    };

    /// A touching (trigger, collider) or (body, body) pair after a step, sorted by key.
    struct Pair {
        uint64_t key;
        Ref<Collider> a, b; // triggers: a is the trigger
        Vec3 point{0};
        Vec3 relativeVelocity{0}; // a's minus b's
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    struct Event {
        enum class Kind { TriggerExit, TriggerEnter, CollisionEnter } kind;
        Ref<Collider> a, b;
        Vec3 point{0};
        Vec3 relativeVelocity{0};
    };

    // Declared in this order so that they go in the reverse one.
    std::unique_ptr<PairFilter> filter;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<detail::Broadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<Rigidbody*> bodies;                                      // registration order
    detail::ColliderList colliders{&detail::ColliderState::inColliders}; // every registered collider
    detail::ColliderList pending{&detail::ColliderState::inPending};     // waiting for the next flush
    detail::ColliderList standalone{
        &detail::ColliderState::inStandalone}; // static and trigger colliders without a body
    std::vector<WheelCollider*> wheels;        // every registered wheel
    std::vector<WheelCollider*> pendingWheels;
    bool dirty = false;            // flush has work
    int staticTreeRebuildIn = 0;   // steps until the fixed tree is rebuilt (0: not due)
    detail::RayRegion rayRegion;   // the open raycast region (RaycastRegion)
    detail::RayRegion wheelRegion; // around the wheels of the vehicle stepping
    uint64_t rayRegionTicket = 0;  // the last region opened

    std::vector<Pair> triggerPairs, triggerScratch;
    std::vector<Pair> contactPairs, contactScratch;
    std::vector<Event> events;
    std::vector<Collider*> rehomeScratch;
    std::vector<Collider*> leavingScratch; // a leaving body's colliders while they find a new home
};

namespace detail {
/// Whether Bullet should look at a pair of collision objects at all.
bool pairAllowed(const Proxy& a, const Proxy& b, const PhysicsWorld& world);
} // namespace detail

} // namespace engine
