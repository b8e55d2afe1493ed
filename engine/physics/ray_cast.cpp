// Ray casts through the broadphase with exact answers for boxes and spheres.
//
// Bullet's ray test treats every convex shape as a convex cast of a point: its default cast
// drifts by decimetres on boxes hundreds of metres long, and the exact GJK cast costs several
// times a slab test. Wheels and obstacle rays mostly meet boxes (the ground, car bodies), so
// those and spheres are solved in closed form; every other shape goes to Bullet's own test.
// A ray that starts inside a shape does not hit it; one that starts on its surface and heads in
// hits at distance 0 (what the GJK cast answers).

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine::detail {

namespace {

constexpr btScalar kSegmentSlack = 0.01f; // m: a leaf this far off a ray's segment is not crossed

/// The ray `o + t d`, t in [0, maxT], against the box of half extents `h` centred on the origin.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar maxT, btScalar& t, btVector3& n) {
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar face = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        const btScalar inv = 1 / d[i];
        btScalar in = (-h[i] - o[i]) * inv, out = (h[i] - o[i]) * inv;
        btScalar side = -1; // heading up the axis, the ray comes in through the -h face
        if (in > out) {
            std::swap(in, out);
            side = 1;
        }
        if (in > enter) {
            enter = in;
            axis = i;
            face = side;
        }
        exit = std::min(exit, out);
        if (enter > exit) return false;
    }
    if (axis < 0 || enter < 0 || enter > maxT) return false;
    t = enter;
    n.setValue(0, 0, 0);
    n[axis] = face;
    return true;
}

/// The ray against the sphere of radius `r` centred on the origin.
bool raySphere(const btVector3& o, const btVector3& d, btScalar r, btScalar maxT, btScalar& t, btVector3& n) {
    const btScalar c = o.length2() - r * r;
    const btScalar b = o.dot(d);
    if (c < 0 || b >= 0) return false; // inside, or not heading toward it
    const btScalar a = d.length2();
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    t = std::max(btScalar(0), (-b - std::sqrt(disc)) / a);
    if (t > maxT) return false;
    n = o + d * t;
    n = n.fuzzyZero() ? -d.normalized() : n.normalized();
    return true;
}

/// Hands a compound child's hits to the caller's callback with the child's index.
struct ChildHits : btCollisionWorld::RayResultCallback {
    ChildHits(btCollisionWorld::RayResultCallback& outer, int child) : outer(outer), child(child) {
        m_closestHitFraction = outer.m_closestHitFraction;
        m_flags = outer.m_flags;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        r.m_localShapeInfo = &info;
        m_closestHitFraction = outer.addSingleResult(r, normalInWorldSpace);
        return m_closestHitFraction;
    }
    btCollisionWorld::RayResultCallback& outer;
    int child;
};

class Caster : public btBroadphaseRayCallback {
public:
    Caster(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result)
        : from_(from), to_(to), result_(result) {
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result_.m_closestHitFraction == 0) return false; // nothing can be nearer
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (result_.needsCollision(object->getBroadphaseHandle()))
            shape(*object, *object->getCollisionShape(), object->getWorldTransform(), -1);
        return true;
    }

private:
    void shape(const btCollisionObject& object, const btCollisionShape& s, const btTransform& pose, int child) {
        switch (s.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 half = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
            closedForm(object, pose, child,
                       [&](const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t, btVector3& n) {
                           return rayBox(o, d, half, maxT, t, n);
                       });
            return;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape&>(s).getRadius();
            closedForm(object, pose, child,
                       [&](const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t, btVector3& n) {
                           return raySphere(o, d, r, maxT, t, n);
                       });
            return;
        }
        case COMPOUND_SHAPE_PROXYTYPE: compound(object, static_cast<const btCompoundShape&>(s), pose); return;
        default: {
            const btTransform from(btQuaternion::getIdentity(), from_), to(btQuaternion::getIdentity(), to_);
            if (child < 0) {
                btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&object), &s, pose, result_);
            } else {
                ChildHits hits(result_, child);
                btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&object), &s, pose, hits);
            }
        }
        }
    }

    void compound(const btCollisionObject& object, const btCompoundShape& c, const btTransform& pose) {
        const int n = c.getNumChildShapes();
        const btDbvt* tree = c.getDynamicAabbTree();
        if (!tree || n <= kLinearChildren) {
            for (int i = 0; i < n; ++i) shape(object, *c.getChildShape(i), pose * c.getChildTransform(i), i);
            return;
        }
        // Many children: only those whose bounds the ray crosses, as Bullet does.
        struct Leaves : btDbvt::ICollide {
            Leaves(Caster& caster, const btCollisionObject& object, const btCompoundShape& c, const btTransform& pose)
                : caster(caster), object(object), c(c), pose(pose) {}
            void Process(const btDbvtNode* leaf) override {
                const int i = leaf->dataAsInt;
                if (caster.result_.m_closestHitFraction > 0)
                    caster.shape(object, *c.getChildShape(i), pose * c.getChildTransform(i), i);
            }
            Caster& caster;
            const btCollisionObject& object;
            const btCompoundShape& c;
            const btTransform& pose;
        } leaves(*this, object, c, pose);
        const btTransform inverse = pose.inverse();
        btDbvt::rayTest(tree->m_root, inverse * from_, inverse * to_, leaves);
    }

    template <class Solve>
    void closedForm(const btCollisionObject& object, const btTransform& pose, int child, Solve&& solve) {
        // In the shape's frame the shape is centred and unrotated; t stays the world fraction.
        const btTransform inverse = pose.inverse();
        const btVector3 o = inverse * from_;
        const btVector3 d = inverse.getBasis() * (to_ - from_);
        btScalar t = 0;
        btVector3 n;
        if (!solve(o, d, result_.m_closestHitFraction, t, n) || !(t < result_.m_closestHitFraction)) return;
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult hit(&object, child < 0 ? nullptr : &info, pose.getBasis() * n, t);
        result_.addSingleResult(hit, true);
    }

    static constexpr int kLinearChildren = 8; // up to this many children are tried one by one

    btVector3 from_, to_;
    btCollisionWorld::RayResultCallback& result_;
};

} // namespace

// --- broadphase and regions ---------------------------------------------------------------------

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                           void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                           btDispatcher* dispatcher) {
    ++version;
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                         collisionFilterMask, dispatcher);
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    ++version;
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
    ++version;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    ++version;
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void Broadphase::resetPool(btDispatcher* dispatcher) {
    ++version;
    btDbvtBroadphase::resetPool(dispatcher);
}

RayRegion::RayRegion() {
    // A car's fan of rays in a busy street meets a few dozen leaves; room for many more up front,
    // so gathering never allocates in play. The walk's stack holds at most a node a level and
    // one more, and the trees are kept shallow: 128 is far more than they need.
    leaves_.reserve(512);
    stack_.resize(128);
}

void RayRegion::gather(const Broadphase& broadphase, const btVector3& lo, const btVector3& hi) {
    broadphase_ = &broadphase;
    lo_ = lo;
    hi_ = hi;
    version_ = broadphase.version;
    open_ = true;
    leaves_.clear();
    // The walk's test is rounded: a ray near the box's side may be taken to cross a leaf that
    // lies just outside it, so leaves are read from a slightly larger box.
    const btVector3 margin(kMargin, kMargin, kMargin);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo - margin, hi + margin);
    // The same walk as Bullet's ray test (btDbvt::rayTestInternal): the moving tree, then the
    // fixed one, each depth first with the second child taken first.
    for (const btDbvt* tree : {&broadphase.m_sets[0], &broadphase.m_sets[1]}) {
        if (!tree->m_root) continue;
        size_t top = 0; // nodes on the stack
        stack_[top++] = tree->m_root;
        while (top > 0) {
            const btDbvtNode* node = stack_[--top];
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                if (top + 2 > stack_.size()) stack_.resize(stack_.size() * 2); // a degenerate tree
                stack_[top++] = node->childs[0];
                stack_[top++] = node->childs[1];
            } else {
                leaves_.push_back(node);
            }
        }
    }
}

bool RayRegion::covers(const btVector3& from, const btVector3& to) const {
    if (!open_ || version_ != broadphase_->version) return false;
    for (int i = 0; i < 3; ++i)
        if (std::min(from[i], to[i]) < lo_[i] || std::max(from[i], to[i]) > hi_[i]) return false;
    return true;
}

void castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result, const RayRegion* region, const btCollisionObject* skip) {
    if ((to - from).fuzzyZero()) return; // no direction: nothing to meet
    if (!region || !region->covers(from, to)) {
        Caster caster(from, to, result);
        world.getBroadphase()->rayTest(from, to, caster);
        return;
    }
    // Every leaf the walk would reach is among the region's, and a leaf's bounds lie inside its
    // parents', so the walk reaches exactly the leaves whose own bounds the ray crosses: the same
    // test as the walk's, leaf by leaf, in the walk's order.
    //
    // Most rays of a fan meet nothing but their own car and the ground beneath them, so the
    // leaves they can meet are picked first, cheaply: those whose bounds the box of the ray's
    // segment overlaps (kSegmentSlack more on every side, far more than the walk's rounding: a
    // leaf further off cannot be crossed) and that the callback takes (a leaf it refuses is never
    // tested). A ray left with none meets nothing, and the walk's test, its set-up and the
    // shape tests are skipped; the others test the picked leaves, in the same order.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const btVector3 slack(kSegmentSlack, kSegmentSlack, kSegmentSlack);
    lo -= slack;
    hi += slack;
    constexpr size_t kPicked = 16; // more than a fan's ray meets in a crowded street
    const btDbvtNode* picked[kPicked];
    size_t count = 0;
    bool all = false; // too many to pick: every leaf is tested, as the walk does
    for (const btDbvtNode* leaf : region->leaves()) {
        const btDbvtVolume& v = leaf->volume;
        if (v.Mins().x() > hi.x() || v.Maxs().x() < lo.x() || v.Mins().y() > hi.y() || v.Maxs().y() < lo.y() ||
            v.Mins().z() > hi.z() || v.Maxs().z() < lo.z())
            continue;
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object == skip || !result.needsCollision(object->getBroadphaseHandle())) continue;
        if (count == kPicked) {
            all = true;
            break;
        }
        picked[count++] = leaf;
    }
    if (count == 0) return;
    Caster caster(from, to, result);
    auto test = [&](const btDbvtNode* leaf) {
        btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
        btScalar tmin = 1;
        if (btRayAabb2(from, caster.m_rayDirectionInverse, caster.m_signs, bounds, tmin, 0, caster.m_lambda_max))
            caster.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    };
    if (all) {
        for (const btDbvtNode* leaf : region->leaves()) test(leaf);
        return;
    }
    for (size_t i = 0; i < count; ++i) test(picked[i]);
}

} // namespace engine::detail
