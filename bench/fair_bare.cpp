// The fair floor under the game's frame: the city's own physical layout (read from a game session
// on it, which is gone before anything is timed) in a bare Bullet world with Bullet's own vehicle,
// raycaster and ray test, doing the work the game does:
//   ground    the ground boxes whose top is the street become one static plane at street level
//             (Bullet's cheapest exact answer for wheel rays, so the bare floor is not inflated by
//             its iterative convex test on boxes); every other static collider is the same box
//   vehicles  every body on wheels the game has, the player's bus among them: the same boxes,
//             mass, centre of mass, wheel places, radii, travel, springs and dampers
//   rays      each AI car's obstacle rays every frame, as many, as long, as wide and in as many
//             rows as its driver casts them, through the world's rayTest, never hitting the car itself
//   stepping  0.02 s steps inside 1/60 s frames, as the frame loop steps the game
// The cars drive wide circles at town speed, so they keep moving (and meeting things) as traffic does.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>

#include "bench/bench.h"
#include "bench/bullet_world.h"
#include "bench/city.h"
#include "engine/core/json.h"

namespace bench {
namespace {

btVector3 bt(const engine::Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion bt(const engine::Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

constexpr float kGroundExtent = 50; // m: a box at least this wide on both sides with its top on the street

bool isGround(const CityLayout::Box& b) {
    const float top = b.center.y + b.size.y / 2; // ground boxes are not turned
    return std::abs(top - kStreetLevel) < 0.01f && b.size.x >= kGroundExtent && b.size.z >= kGroundExtent;
}

/// The closest hit that is not the ray's own car.
struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
    NotSelf(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self;
};

} // namespace

nlohmann::json fairBare(int cars, bool buildings, const FrameRun& run) {
    CityLayout layout;
    float windowSeconds = 0;
    {
        CityRun city(cars, SKYBUS_BENCH_WORK);
        if (!buildings) city.buildingsOff();
        city.w().step(0); // Start: the vehicles and the lights in place
        layout = city.layout();
        windowSeconds = kLightCyclesTimed * city.lightCycleSeconds();
    }

    BulletWorld bullet;
    btDiscreteDynamicsWorld& world = bullet.world;

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    auto addStatic = [&](std::unique_ptr<btCollisionShape> shape, const btTransform& pose) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape.get());
        o->setWorldTransform(pose);
        o->setFriction(0.6f);
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        shapes.push_back(std::move(shape));
        statics.push_back(std::move(o));
    };
    int groundBoxes = 0;
    for (const auto& b : layout.statics) {
        if (isGround(b)) {
            ++groundBoxes;
            continue;
        }
        addStatic(std::make_unique<btBoxShape>(bt(b.size / 2.0f)), btTransform(bt(b.rotation), bt(b.center)));
    }
    if (groundBoxes > 0)
        addStatic(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), kStreetLevel), btTransform::getIdentity());

    struct Car {
        std::unique_ptr<btCompoundShape> shape;
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btRaycastVehicle> vehicle;
        const CityLayout::Car* source = nullptr;
    };
    btDefaultVehicleRaycaster raycaster(&world);
    std::vector<Car> list(layout.cars.size());
    for (size_t i = 0; i < layout.cars.size(); ++i) {
        const CityLayout::Car& src = layout.cars[i];
        Car& c = list[i];
        c.source = &src;
        c.shape = std::make_unique<btCompoundShape>();
        for (const auto& b : src.boxes) {
            shapes.push_back(std::make_unique<btBoxShape>(bt(b.size / 2.0f)));
            c.shape->addChildShape(btTransform(bt(b.rotation), bt(b.center - src.centerOfMass)), shapes.back().get());
        }
        btVector3 inertia(0, 0, 0);
        if (c.shape->getNumChildShapes() > 0) c.shape->calculateLocalInertia(src.mass, inertia);
        const btTransform pose(bt(src.rotation), bt(src.position) + quatRotate(bt(src.rotation), bt(src.centerOfMass)));
        c.motion = std::make_unique<btDefaultMotionState>(pose);
        c.body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(src.mass, c.motion.get(), c.shape.get(), inertia));
        c.body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(c.body.get());
        btRaycastVehicle::btVehicleTuning tuning;
        c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), &raycaster);
        c.vehicle->setCoordinateSystem(0, 1, 2);
        const float wheelLoad = src.mass * 9.81f / static_cast<float>(std::max<size_t>(1, src.wheels.size()));
        for (const auto& w : src.wheels) {
            tuning.m_suspensionStiffness = w.spring / src.mass; // Bullet scales these by the chassis mass
            tuning.m_suspensionDamping = w.damper / src.mass;
            tuning.m_suspensionCompression = w.damper / src.mass;
            tuning.m_maxSuspensionTravelCm = w.travel * 100;
            tuning.m_frictionSlip = 1.5f;
            tuning.m_maxSuspensionForce = 10 * wheelLoad;
            c.vehicle->addWheel(bt(w.at - src.centerOfMass), btVector3(0, -1, 0), btVector3(-1, 0, 0), w.travel,
                                w.radius, tuning, w.at.z > 0);
        }
        world.addAction(c.vehicle.get());
    }

    auto drive = [&] {
        for (auto& c : list) {
            if (c.source->rays == 0) continue; // the bus stands, as in the game's run
            const float speed = c.vehicle->getCurrentSpeedKmHour();
            const float force = speed < 30 ? 0.25f * c.source->mass : 0.0f;
            for (int w = 0; w < c.vehicle->getNumWheels(); ++w) {
                const bool front = c.vehicle->getWheelInfo(w).m_bIsFrontWheel;
                c.vehicle->applyEngineForce(front ? force : 0, w);
                c.vehicle->setSteeringValue(front ? 0.1f : 0, w);
            }
        }
    };
    auto castRays = [&] {
        int hits = 0;
        for (auto& c : list) {
            const CityLayout::Car& s = *c.source;
            if (s.rays == 0) continue;
            const btTransform& t = c.body->getWorldTransform();
            const btVector3 origin = t.getOrigin() - quatRotate(t.getRotation(), bt(s.centerOfMass));
            const btVector3 forward = quatRotate(t.getRotation(), btVector3(0, 0, 1));
            const btVector3 up = quatRotate(t.getRotation(), btVector3(0, 1, 0));
            const float centre = (c.vehicle->getCurrentSpeedKmHour() * 0.01f + 0.5f) * s.rayLength;
            // As the driver casts them: the upper row only where the lower one saw nothing.
            const btVector3 high = origin + up * s.upperRayRise;
            auto ray = [&](const btVector3& dir, float length) {
                for (const btVector3& from : {origin, high}) {
                    const btVector3 to = from + dir * length;
                    NotSelf hit(from, to, c.body.get());
                    world.rayTest(from, to, hit);
                    if (hit.hasHit()) {
                        ++hits;
                        return;
                    }
                    if (!(s.upperRayRise > 0)) return;
                }
            };
            ray(forward, centre);
            const float sides[4] = {s.rayAngle / 2, s.rayAngle, -s.rayAngle / 2, -s.rayAngle};
            for (int k = 0; k + 1 < s.rays && k < 4; ++k)
                ray(forward.rotate(up, sides[k] * SIMD_RADS_PER_DEG), s.rayLength);
        }
        return hits;
    };

    StepClock clock;
    const int frames = std::max(run.frames, static_cast<int>(std::ceil(windowSeconds * 60)));
    const FrameTimes timed = timeFrames(run.warmupFrames, frames, [&] {
        clock.frame([&] {
            drive();
            world.stepSimulation(static_cast<btScalar>(StepClock::kStep), 0, static_cast<btScalar>(StepClock::kStep));
        });
        castRays();
    });
    for (auto& c : list) {
        world.removeAction(c.vehicle.get());
        world.removeRigidBody(c.body.get());
    }
    for (auto& o : statics) world.removeCollisionObject(o.get());
    nlohmann::json out = timed.figures();
    out.update({{"cars", cars},
                {"vehicles", list.size()},
                {"statics", layout.statics.size()},
                {"groundBoxesAsPlane", groundBoxes},
                {"frames", frames}});
    return out;
}

} // namespace bench
