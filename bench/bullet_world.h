// A plain Bullet world as the bare-Bullet benchmarks build it: default collision configuration,
// dispatcher, dynamic-tree broadphase, sequential-impulse solver, Earth gravity. Members go in
// reverse order, so everything added to `world` must be removed before this object goes.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace bench {

struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    BulletWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
};

} // namespace bench
