// Pins the Bullet facts our vehicle layer is built on, with Bullet's own raycast vehicle and
// nothing of ours: in a Y-up world, with setCoordinateSystem(0, 1, 2), wheel direction
// (0, -1, 0) and axle (-1, 0, 0), a positive engine force drives toward +Z, a positive
// steering value turns toward +X, and the brake does nothing while engine force is applied.
// If a Bullet update changes any of these, the wheel layer's mapping must change with it.

#include <gtest/gtest.h>

#include <memory>

#include <btBulletDynamicsCommon.h>

namespace {

struct BareVehicle {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btRigidBody ground{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape)};
    btBoxShape chassisShape{btVector3(1, 0.5f, 2)};
    std::unique_ptr<btRigidBody> chassis;
    btVehicleRaycaster* raycaster = nullptr;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;

    BareVehicle() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.addRigidBody(&ground);
        const btScalar mass = 800;
        btVector3 inertia;
        chassisShape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &chassisShape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(0, 1.0f, 0));
        chassis = std::make_unique<btRigidBody>(info);
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.get());
        raycaster = new btDefaultVehicleRaycaster(&world);
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster);
        vehicle->setCoordinateSystem(0, 1, 2);
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        for (int i = 0; i < 4; ++i) {
            const btVector3 at(i % 2 ? 0.9f : -0.9f, 0, i < 2 ? 1.5f : -1.5f);
            vehicle->addWheel(at, down, axle, 0.4f, 0.4f, tuning, i < 2);
        }
        world.addAction(vehicle.get());
    }
    ~BareVehicle() {
        world.removeAction(vehicle.get());
        world.removeRigidBody(chassis.get());
        world.removeRigidBody(&ground);
        vehicle.reset();
        delete raycaster;
    }
    void run(float seconds, float engine, float steer, float brake = 0) {
        for (int s = 0; s < static_cast<int>(seconds / 0.02f); ++s) {
            for (int i = 0; i < 4; ++i) {
                vehicle->applyEngineForce(i >= 2 ? engine : 0, i);
                vehicle->setSteeringValue(i < 2 ? steer : 0, i);
                vehicle->setBrake(i >= 2 ? brake : 0, i); // on the driven wheels only
            }
            world.stepSimulation(0.02f, 0, 0.02f);
        }
    }
    btVector3 position() const { return chassis->getWorldTransform().getOrigin(); }
};

TEST(BulletVehicleAxes, PositiveEngineForceDrivesTowardPlusZ) {
    BareVehicle v;
    v.run(1, 0, 0);
    v.run(2, 2000, 0);
    EXPECT_GT(v.position().z(), 2);
    EXPECT_NEAR(v.position().x(), 0, 0.05f);
}

TEST(BulletVehicleAxes, PositiveSteeringTurnsTowardPlusX) {
    BareVehicle v;
    v.run(1, 0, 0);
    v.run(3, 2000, 0.3f);
    EXPECT_GT(v.position().x(), 0.5f);
    const btVector3 forward = v.chassis->getWorldTransform().getBasis().getColumn(2);
    EXPECT_GT(forward.x(), 0.1f);
}

TEST(BulletVehicleAxes, BrakeIsIgnoredWhileEngineForceIsApplied) {
    // Why the wheel layer brakes on its own instead of through setBrake: a driven wheel's brake
    // counts for nothing.
    BareVehicle braked, free;
    braked.run(1, 0, 0);
    free.run(1, 0, 0);
    braked.run(2, 2000, 0, 1000);
    free.run(2, 2000, 0, 0);
    EXPECT_NEAR(braked.position().z(), free.position().z(), 0.01f);
}

} // namespace
