// The floor the game stands on: the same cars as the traffic prefab (a 1200 kg box chassis on four
// raycast wheels), on one static floor box, in a bare Bullet world with Bullet's own vehicle and
// raycaster, stepped as the frame loop steps the game: 0.02 s steps inside 1/60 s frames.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench.h"
#include "bench/bullet_world.h"
#include "engine/core/json.h"

namespace bench {

nlohmann::json bareBullet(int cars, const FrameRun& run) {
    BulletWorld bullet;
    btDiscreteDynamicsWorld& world = bullet.world;

    btBoxShape floorShape(btVector3(1000, 5, 1000));
    btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape));
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -5, 0)));
    world.addRigidBody(&floor);

    // The chassis box of the prefab, its centre of mass 0.35 m below the box centre.
    btBoxShape box(btVector3(0.9f, 0.45f, 2.1f));
    btCompoundShape chassisShape;
    chassisShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.7f, 0)), &box);
    btVector3 inertia;
    chassisShape.calculateLocalInertia(1200, inertia);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 40000.0f / 1200 * 4; // the prefab's spring, per kg of chassis
    tuning.m_suspensionDamping = 4000.0f / 1200;
    tuning.m_suspensionCompression = 4000.0f / 1200;
    tuning.m_frictionSlip = 1.5f;
    tuning.m_maxSuspensionForce = 60000;
    btDefaultVehicleRaycaster raycaster(&world);

    struct Car {
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btRaycastVehicle> vehicle;
    };
    std::vector<Car> list(static_cast<size_t>(cars));
    // The cars of the game benchmark's road loop: evenly round a circle of 400 m, heading along it.
    const float radius = 400;
    for (int i = 0; i < cars; ++i) {
        Car& c = list[static_cast<size_t>(i)];
        float th = 6.2831853f * static_cast<float>(i) / static_cast<float>(std::max(cars, 1));
        btTransform t(btQuaternion(btVector3(0, 1, 0), -th),
                      btVector3(radius * std::cos(th), 0.3f, radius * std::sin(th)));
        c.motion = std::make_unique<btDefaultMotionState>(t);
        c.body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(1200, c.motion.get(), &chassisShape, inertia));
        c.body->setActivationState(DISABLE_DEACTIVATION);
        c.body->setDamping(0, 0.5f);
        world.addRigidBody(c.body.get());
        c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), &raycaster);
        c.vehicle->setCoordinateSystem(0, 1, 2);
        const float xs[4] = {-0.8f, 0.8f, -0.8f, 0.8f}, zs[4] = {1.35f, 1.35f, -1.35f, -1.35f};
        for (int w = 0; w < 4; ++w)
            c.vehicle->addWheel(btVector3(xs[w], 0.35f + 0.35f, zs[w]), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.25f,
                                0.35f, tuning, w < 2);
        world.addAction(c.vehicle.get());
    }

    // Front-wheel drive round a wide circle, so the cars keep moving as traffic does.
    auto drive = [&] {
        for (auto& c : list) {
            float speed = c.vehicle->getCurrentSpeedKmHour();
            float force = speed < 50 ? 300.0f / 0.35f : 0.0f;
            for (int w = 0; w < 2; ++w) {
                c.vehicle->applyEngineForce(force, w);
                c.vehicle->setSteeringValue(0.05f, w);
            }
        }
    };
    StepClock clock;
    const FrameTimes timed = timeFrames(run.warmupFrames, run.frames, [&] {
        clock.frame([&] {
            drive();
            world.stepSimulation(static_cast<btScalar>(StepClock::kStep), 0, static_cast<btScalar>(StepClock::kStep));
        });
    });

    for (auto& c : list) {
        world.removeAction(c.vehicle.get());
        world.removeRigidBody(c.body.get());
    }
    world.removeRigidBody(&floor);
    nlohmann::json out = timed.figures();
    out["cars"] = cars;
    return out;
}

} // namespace bench
