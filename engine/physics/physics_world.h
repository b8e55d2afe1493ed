#pragma once
// The physics world: a Bullet dynamics world stepped once per physics step of the frame, the
// layer collision matrix, ray casts and overlap queries, and the trigger and collision events.
//
// One physics step (in the frame, after every FixedUpdate):
//   flush     colliders and bodies that joined or changed since the last step are built
//   preStep   poses in: kinematic bodies, moved static colliders and triggers take their
//             transforms; dynamic bodies whose transform game code moved are teleported; drag
//             is applied; vehicles read their wheels and apply suspension, drive, brake and grip
//   Bullet    advances one step of exactly the physics step time
//   postStep  poses out: dynamic bodies write their transforms; wheels update rpm and pose
//   events    trigger enter/exit and collision enter callbacks for the pairs that changed, to
//             the components of both sides (each side's collider object and its body's object)
//
// Events are collected first and delivered afterwards; before every single callback both
// sides are checked again, so a callback may destroy, deactivate or move anything.

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;

class PhysicsWorld : public WorldService {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    /// The physics world of World::current(), or null.
    static PhysicsWorld* get();
    static PhysicsWorld* of(const World& world) { return world.service<PhysicsWorld>(); }

    // --- settings ----------------------------------------------------------------------------------
    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);
    /// The layer collision matrix (symmetric; every pair collides by default). Applies to
    /// contacts and triggers; ray casts use their own mask.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layerCollision(int layerA, int layerB) const;
    /// The layers that `layer` collides with, one bit each.
    uint32_t layerCollisionMask(int layer) const;

    // --- queries (trigger colliders are never hit) ----------------------------------------------------
    /// The nearest collider along the ray within `maxDistance` on a layer of `layerMask`.
    /// Colliders the ray starts inside are not hit. A zero direction hits nothing. With `ignore`,
    /// that body's own colliders are never hit either (a vehicle looking out from its body).
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                 uint32_t layerMask = kAllLayers, const Rigidbody* ignore = nullptr);
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                 uint32_t layerMask = kAllLayers, const Rigidbody* ignore = nullptr);
    /// Opens a raycast region: until it is closed, a ray that stays inside the box [lo, hi] tests
    /// only the colliders whose bounds overlapped the box now, instead of walking the whole
    /// broadphase again, with the same answer. For a fan of rays cast from one place. A ray
    /// leaving the box, or anything joining, leaving or moving in the physics world since, takes
    /// the full walk. One region at a time: opening one closes the one before. Returns the
    /// ticket that closes it.
    uint64_t openRaycastRegion(const Vec3& lo, const Vec3& hi);
    /// Closes the region of `ticket`, if it is still the open one.
    void closeRaycastRegion(uint64_t ticket);
    /// Colliders overlapping the sphere, each once, in no set order; returns how many were added.
    /// `out` is cleared first. Triggers only with `includeTriggers`.
    int overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask = kAllLayers,
                      bool includeTriggers = false);

    // --- frame --------------------------------------------------------------------------------------
    void onPhysicsStep(World& world, float dt) override;
    /// Builds what joined or changed since the last step (queries do this themselves).
    void flush();

    // --- used by the physics components --------------------------------------------------------------
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void bodySettingsChanged(Rigidbody& rb); ///< mass, kinematic, gravity, constraints
    void bodyCenterOfMassChanged(Rigidbody& rb);
    void teleportBody(Rigidbody& rb); ///< the transform was set through the body
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c); ///< shape, centre or trigger flag
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    void wheelSubstepsChanged(WheelCollider& w);

    // --- counts, for tests and the developer overlay ----------------------------------------------
    int bodyCount() const;
    int colliderCount() const;
    int vehicleCount() const;

    struct Impl;

private:
    void preStep(float dt);
    void keepStaticTreeShallow();      // after Bullet's step
    void takeMovedPose(Rigidbody& rb); // game code moved the object since our last write
    void applyDrag(Rigidbody& rb, float dt);
    void carryTriggers(Rigidbody& rb); // triggers riding on the body follow it
    void driveWheels(Rigidbody& rb, float dt);
    void followMovedStatics();
    void postStep(float dt);
    /// Before and after a step: a body whose pose, velocity or force is no longer finite leaves
    /// Bullet with one line, keeping its last finite pose, so the NaN spreads to nothing else.
    /// True if it is out.
    bool dropIfNonFinite(Rigidbody& rb);
    void collectAndDeliverEvents();
    void resolvePending();
    void attachCollider(Collider& c);
    void detachCollider(Collider& c); // out of Bullet, pairs forgotten; the component keeps no state
    void rehome(Collider& c);         // detach and resolve again at the next flush
    void rebuildBody(Rigidbody& rb);
    void rebuildVehicle(Rigidbody& rb);
    void makeMovedStatic(Collider& c);
    void refilterAll();
    void forgetPairs(uint32_t id);
    Rigidbody* findHostBody(const GameObject& obj) const;
    uint32_t nextId() { return ++lastId_; }

    World& world_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    uint32_t layerMatrix_[32];
    uint32_t lastId_ = 0;
};

/// A raycast region of the current world's physics for as long as it lives
/// (PhysicsWorld::openRaycastRegion): a component casting several rays from one place in one
/// update makes one around their reach first.
class RaycastRegion {
public:
    RaycastRegion(const Vec3& lo, const Vec3& hi);
    ~RaycastRegion();
    RaycastRegion(const RaycastRegion&) = delete;
    RaycastRegion& operator=(const RaycastRegion&) = delete;

private:
    PhysicsWorld* physics_;
    uint64_t ticket_ = 0;
};

/// The physics calls of game code, answered by the current world's physics (a world without
/// physics hits nothing and delivers nothing).
class Physics {
public:
    /// `ignore`: a body whose own colliders the ray never hits (PhysicsWorld::Raycast).
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        uint32_t layerMask = kAllLayers, const Rigidbody* ignore = nullptr);
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = kAllLayers, const Rigidbody* ignore = nullptr);
    static int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                             uint32_t layerMask = kAllLayers);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static Vec3 gravity();
    static void setGravity(const Vec3& g);

    // Event delivery as the physics step does it, for the particle module, tests and scenario
    // steps. Both sides must be live, active and enabled; components on either side that are
    // enabled on active objects get the call, each side's collider object first, then its
    // body's object when that is another one.
    static void SendTriggerEnter(Collider& trigger, Collider& other);
    static void SendTriggerExit(Collider& trigger, Collider& other);
    static void SendCollisionEnter(Collider& a, Collider& b);
    /// A particle of the system on `system` hit a collider of `hit`: `system`'s components get
    /// OnParticleCollision(hit), then `hit`'s get OnParticleCollision(system).
    static void SendParticleCollision(GameObject& system, GameObject& hit);
};

} // namespace engine
