// The closed-form ray answers against Bullet's own exact (GJK) ray cast, in a plain Bullet world:
// thousands of random rays through turned boxes, spheres and compounds of both must find the
// same object, child, distance and a normal that faces the ray.

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/physics_internal.h"

namespace {

struct Hit : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    int child = -1;
};

/// How far `p` is outside (positive) or inside the shape the ray hit, in metres.
btScalar surfaceGap(const Hit& hit, const btVector3& p) {
    const btCollisionShape* shape = hit.m_collisionObject->getCollisionShape();
    btTransform pose = hit.m_collisionObject->getWorldTransform();
    if (hit.child >= 0) {
        const auto* c = static_cast<const btCompoundShape*>(shape);
        pose = pose * c->getChildTransform(hit.child);
        shape = c->getChildShape(hit.child);
    }
    const btVector3 local = pose.invXform(p);
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        return local.length() - static_cast<const btSphereShape*>(shape)->getRadius();
    const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    return std::max({std::abs(local.x()) - h.x(), std::abs(local.y()) - h.y(), std::abs(local.z()) - h.z()});
}

TEST(ClosedFormRays, AgreeWithBulletsExactCastOnRandomBoxesSpheresAndCompounds) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::mt19937 rng(20261223);
    std::uniform_real_distribution<float> unit(-1, 1), size(0.2f, 4);
    auto point = [&](float r) { return btVector3(unit(rng), unit(rng), unit(rng)) * r; };
    auto turn = [&] {
        btQuaternion q(unit(rng), unit(rng), unit(rng), unit(rng) + 1.5f);
        return q.normalized();
    };
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    auto simple = [&](int i) -> btCollisionShape* {
        if (i % 2) shapes.push_back(std::make_unique<btBoxShape>(btVector3(size(rng), size(rng), size(rng))));
        else shapes.push_back(std::make_unique<btSphereShape>(size(rng)));
        return shapes.back().get();
    };
    for (int i = 0; i < 24; ++i) {
        btCollisionShape* shape = nullptr;
        if (i % 6 == 5) { // a compound of three, or of ten (its children found through its tree)
            auto c = std::make_unique<btCompoundShape>(true, 0);
            for (int k = 0; k < (i % 12 == 5 ? 3 : 10); ++k) c->addChildShape(btTransform(turn(), point(4)), simple(k));
            shapes.push_back(std::move(c));
            shape = shapes.back().get();
        } else {
            shape = simple(i);
        }
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(turn(), point(20)));
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    world.updateAabbs();

    int hits = 0, grazing = 0;
    for (int ray = 0; ray < 4000; ++ray) {
        const btVector3 from = point(30), to = point(30);
        Hit ours(from, to), theirs(from, to);
        engine::detail::castRay(world, from, to, ours);
        theirs.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world.rayTest(from, to, theirs);
        // From inside a shape GJK may answer a hit at 0; ours never hits the shape it starts in.
        if (theirs.hasHit() && surfaceGap(theirs, from) < 0) {
            EXPECT_FALSE(ours.m_collisionObject == theirs.m_collisionObject && ours.child == theirs.child)
                << "ray " << ray;
            continue;
        }
        const bool same = ours.m_collisionObject == theirs.m_collisionObject && ours.child == theirs.child;
        if (!same) {
            // Only a shape the ray grazes may be seen by one cast and not the other: the nearer
            // of the two answers (or the only one).
            const bool oursNearer =
                ours.hasHit() && (!theirs.hasHit() || ours.m_closestHitFraction < theirs.m_closestHitFraction);
            const Hit& nearer = oursNearer ? ours : theirs;
            btScalar deepest = 0;
            for (int k = 0; k <= 2000; ++k) deepest = std::min(deepest, surfaceGap(nearer, from.lerp(to, k / 2000.0f)));
            EXPECT_GT(deepest, -0.01f) << "ray " << ray
                                       << (oursNearer ? ": only ours saw it" : ": only Bullet's saw it");
            ++grazing;
            if (::testing::Test::HasFailure()) return;
            continue;
        }
        if (!ours.hasHit()) continue;
        ++hits;
        const btScalar length = (to - from).length();
        // Ours lies on the surface of what it hit; GJK's answer is near it (it can stop a few
        // centimetres short on long or glancing rays).
        EXPECT_LT(std::abs(surfaceGap(ours, from.lerp(to, ours.m_closestHitFraction))), 5e-4f) << "ray " << ray;
        EXPECT_NEAR(ours.m_closestHitFraction * length, theirs.m_closestHitFraction * length, 0.01f + 0.002f * length)
            << "ray " << ray;
        EXPECT_NEAR(ours.m_hitNormalWorld.length(), 1, 1e-4f) << "ray " << ray;
        EXPECT_LT(ours.m_hitNormalWorld.dot(to - from), 0) << "ray " << ray;
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(hits, 400); // the scene is busy enough for the comparison to mean something
    EXPECT_LT(grazing, 20);
}

} // namespace
