// The city's layout in bare Bullet (fair_world.h), doing the work the game does:
//   ground    the ground boxes whose top is the street become one static plane at street level
//             (Bullet's cheapest exact answer for wheel rays, so the bare floor is not inflated by
//             its iterative convex test on boxes); every other static collider is the same box.
//             Every static is a rigid body of mass 0: Bullet's vehicle raycaster stands wheels on
//             rigid bodies only, and a bare collision object would let every car fall through
//             its wheels onto its chassis.
//   vehicles  every body on wheels the game has, the player's bus among them: the same boxes,
//             mass, centre of mass, wheel places, radii, travel, springs and dampers
//   rays      each AI car's obstacle rays every frame, as many, as long, as wide and in as many
//             rows as its driver casts them (the centre ray's companions along the edges of the
//             body too; the side rays one pair a frame, near and far in turn, as a driver does at
//             60 Hz), never hitting the car itself; not the companion along the steering,
//             which a driver casts only in a turn, nor the rays behind the car, cast only while
//             it backs off
//   stepping  0.02 s steps inside 1/60 s frames, as the frame loop steps the game
// The cars drive wide circles at town speed, so they keep moving (and meeting things) as traffic does.
#include "bench/fair_world.h"

#include <LinearMath/btAabbUtil2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "bench/bench.h"
#include "bench/bullet_world.h"

namespace bench {
namespace {

btVector3 bt(const engine::Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion bt(const engine::Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

constexpr float kGroundExtent = 50; // m: a box at least this wide on both sides with its top on the street
constexpr float kSteer = 0.1f;      // rad on the front wheels: the cars drive wide circles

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

/// What the broadphase holds in a box, gathered once for a fan of rays.
class Gathered : public btBroadphaseAabbCallback {
public:
    void gather(btBroadphaseInterface& broadphase, const btVector3& lo, const btVector3& hi) {
        objects_.clear();
        broadphase.aabbTest(lo, hi, *this);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        objects_.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    /// One ray against every gathered object whose bounds it crosses and the callback accepts.
    void cast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) const {
        const btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
        btVector3 dir = to - from;
        dir.normalize();
        const btVector3 inv(dir[0] == 0 ? BT_LARGE_FLOAT : 1 / dir[0], dir[1] == 0 ? BT_LARGE_FLOAT : 1 / dir[1],
                            dir[2] == 0 ? BT_LARGE_FLOAT : 1 / dir[2]);
        const unsigned sign[3] = {inv[0] < 0, inv[1] < 0, inv[2] < 0};
        const btScalar length = dir.dot(to - from);
        for (btCollisionObject* o : objects_) {
            btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            if (!result.needsCollision(proxy)) continue;
            const btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
            btScalar enter = 1;
            if (!btRayAabb2(from, inv, sign, bounds, enter, 0, length)) continue;
            btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(),
                                            result);
        }
    }

private:
    std::vector<btCollisionObject*> objects_;
};

/// Wheel rays as btDefaultVehicleRaycaster casts them (the closest hit on a rigid body that
/// responds to contacts), against the objects its vehicle gathered for the step.
class CarefulRaycaster : public btVehicleRaycaster {
public:
    Gathered near;
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        near.cast(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(ray.m_collisionObject);
        if (!body || !body->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld;
        result.m_hitNormalInWorld.normalize();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }
};

/// Bullet's vehicle, asking the broadphase once a step for the box around all its wheel rays.
class CarefulVehicle : public btRaycastVehicle {
public:
    CarefulVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, CarefulRaycaster& rays,
                   btBroadphaseInterface& broadphase)
        : btRaycastVehicle(tuning, chassis, &rays), rays_(rays), broadphase_(broadphase) {}
    void updateVehicle(btScalar step) override {
        const btTransform& pose = getRigidBody()->getCenterOfMassTransform();
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (int i = 0; i < getNumWheels(); ++i) {
            const btWheelInfo& w = getWheelInfo(i);
            const btVector3 mount = pose(w.m_chassisConnectionPointCS);
            const btScalar reach = w.getSuspensionRestLength() + w.m_wheelsRadius;
            lo.setMin(mount - btVector3(reach, reach, reach));
            hi.setMax(mount + btVector3(reach, reach, reach));
        }
        rays_.near.gather(broadphase_, lo, hi);
        btRaycastVehicle::updateVehicle(step);
    }

private:
    CarefulRaycaster& rays_;
    btBroadphaseInterface& broadphase_;
};

} // namespace

bool FairWorld::Drive::drives() const { return fault().empty(); }

std::string FairWorld::Drive::fault() const {
    std::ostringstream out;
    if (frames <= 0 || aiCars <= 0) return "no frames or no AI cars";
    if (wheelsInContact < kMinWheelsInContact)
        out << "only " << wheelsInContact * 100 << " % of the wheels on the ground; ";
    if (meanSpeedKmh < kMinMeanSpeedKmh) out << "mean speed " << meanSpeedKmh << " km/h; ";
    if (carsThatMoved < kMinCarsThatMoved) out << "only " << carsThatMoved * 100 << " % of the cars drove; ";
    return out.str();
}

struct FairWorld::Impl {
    BulletWorld bullet;
    btDiscreteDynamicsWorld& world = bullet.world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> statics;
    struct Car {
        std::unique_ptr<btCompoundShape> shape;
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btRaycastVehicle> vehicle;
        std::unique_ptr<CarefulRaycaster> careful;
        const CityLayout::Car* source = nullptr;
        btVector3 last;
        double driven = 0;
    };
    btDefaultVehicleRaycaster raycaster{&world};
    CityLayout layout;
    std::vector<Car> cars;
    Rays rays;
    StepClock clock;
    Gathered gathered;
    uint64_t frameNo = 0; // frames so far: which pair of side rays the drivers cast
    // the drive check since the last reset
    int frames = 0;
    double contactSum = 0, speedSum = 0;

    void addStatic(std::unique_ptr<btCollisionShape> shape, const btTransform& pose) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
        info.m_startWorldTransform = pose;
        info.m_friction = 0.6f;
        auto body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(body.get()); // mass 0: filed as static, colliding with everything else
        shapes.push_back(std::move(shape));
        statics.push_back(std::move(body));
    }

    void controls() {
        for (auto& c : cars) {
            if (c.source->rays == 0) continue; // the bus stands, as in the game's run
            const float speed = c.vehicle->getCurrentSpeedKmHour();
            const float force = speed < 30 ? 0.25f * c.source->mass : 0.0f;
            for (int w = 0; w < c.vehicle->getNumWheels(); ++w) {
                const bool front = c.vehicle->getWheelInfo(w).m_bIsFrontWheel;
                c.vehicle->applyEngineForce(front ? force : 0, w);
                c.vehicle->setSteeringValue(front ? kSteer : 0, w);
            }
        }
    }

    RayAnswers castRays(Rays how) {
        RayAnswers out;
        for (auto& c : cars) {
            const CityLayout::Car& s = *c.source;
            if (s.rays == 0) continue;
            const btTransform& t = c.body->getWorldTransform();
            const btVector3 origin = t.getOrigin() - quatRotate(t.getRotation(), bt(s.centerOfMass));
            const btVector3 forward = quatRotate(t.getRotation(), btVector3(0, 0, 1));
            const btVector3 up = quatRotate(t.getRotation(), btVector3(0, 1, 0));
            const float centre = (c.vehicle->getCurrentSpeedKmHour() * 0.01f + 0.5f) * s.rayLength;
            const btVector3 high = origin + up * s.upperRayRise;
            // The driver's fan: the centre ray and its companions along the edges of the body, then
            // the side rays. Not the companion along the steering: a driver casts it only in a
            // turn (about one frame in nine in the city), and these cars steer all the time.
            struct Ray {
                btVector3 offset, dir;
                float length;
            };
            Ray fan[7];
            int n = 0;
            fan[n++] = {btVector3(0, 0, 0), forward, centre};
            if (s.pathHalfWidth > 0) {
                const btVector3 side = up.cross(forward).normalized() * s.pathHalfWidth;
                fan[n++] = {side, forward, centre};
                fan[n++] = {-side, forward, centre};
            }
            const int sides = n;
            // The side rays in the driver's turns at 60 Hz: both pairs the first frame, then the
            // far pair one frame and the near pair the next.
            const float angles[4] = {s.rayAngle / 2, s.rayAngle, -s.rayAngle / 2, -s.rayAngle};
            const int pair = static_cast<int>(frameNo % 2); // 0: near (k = 0, 2), 1: far (k = 1, 3)
            for (int k = 0; k + 1 < s.rays && k < 4; ++k)
                if (frameNo == 0 || k % 2 == pair)
                    fan[n++] = {btVector3(0, 0, 0), forward.rotate(up, angles[k] * SIMD_RADS_PER_DEG), s.rayLength};
            if (how != Rays::World) { // the box of every ray of both rows
                btVector3 lo = origin, hi = origin;
                for (const btVector3& row : {origin, high})
                    for (int k = 0; k < n; ++k) {
                        const btVector3 from = row + fan[k].offset;
                        lo.setMin(from);
                        hi.setMax(from);
                        lo.setMin(from + fan[k].dir * fan[k].length);
                        hi.setMax(from + fan[k].dir * fan[k].length);
                    }
                gathered.gather(*world.getBroadphase(), lo, hi);
            }
            // As the driver casts them: the upper row only where the lower one saw nothing, the
            // centre's companions only while the rays before them saw nothing.
            auto blocked = [&](const Ray& r) {
                for (const btVector3& row : {origin, high}) {
                    const btVector3 from = row + r.offset, to = from + r.dir * r.length;
                    NotSelf hit(from, to, c.body.get());
                    if (how != Rays::World) gathered.cast(from, to, hit);
                    else world.rayTest(from, to, hit);
                    ++out.rays;
                    if (hit.hasHit()) {
                        ++out.hits;
                        out.fractions += hit.m_closestHitFraction;
                        return true;
                    }
                    if (!(s.upperRayRise > 0)) break;
                }
                return false;
            };
            for (int k = 0; k < sides; ++k)
                if (blocked(fan[k])) break;
            for (int k = sides; k < n; ++k) blocked(fan[k]);
        }
        return out;
    }

    void check() {
        int wheels = 0, touching = 0, ai = 0;
        double speed = 0;
        for (auto& c : cars) {
            if (c.source->rays == 0) continue;
            ++ai;
            for (int w = 0; w < c.vehicle->getNumWheels(); ++w) {
                ++wheels;
                touching += c.vehicle->getWheelInfo(w).m_raycastInfo.m_isInContact ? 1 : 0;
            }
            speed += std::abs(c.vehicle->getCurrentSpeedKmHour());
            const btVector3 at = c.body->getCenterOfMassPosition();
            c.driven += (at - c.last).length();
            c.last = at;
        }
        ++frames;
        contactSum += wheels ? static_cast<double>(touching) / wheels : 0;
        speedSum += ai ? speed / ai : 0;
    }
};

FairWorld::FairWorld(const CityLayout& layout, Rays rays) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.layout = layout;
    m.rays = rays;
    for (const auto& b : m.layout.statics) {
        if (isGround(b)) {
            ++groundBoxes_;
            continue;
        }
        m.addStatic(std::make_unique<btBoxShape>(bt(b.size / 2.0f)), btTransform(bt(b.rotation), bt(b.center)));
    }
    if (groundBoxes_ > 0)
        m.addStatic(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), kStreetLevel), btTransform::getIdentity());

    m.cars.resize(m.layout.cars.size());
    for (size_t i = 0; i < m.layout.cars.size(); ++i) {
        const CityLayout::Car& src = m.layout.cars[i];
        Impl::Car& c = m.cars[i];
        c.source = &src;
        c.shape = std::make_unique<btCompoundShape>();
        for (const auto& b : src.boxes) {
            m.shapes.push_back(std::make_unique<btBoxShape>(bt(b.size / 2.0f)));
            c.shape->addChildShape(btTransform(bt(b.rotation), bt(b.center - src.centerOfMass)), m.shapes.back().get());
        }
        btVector3 inertia(0, 0, 0);
        if (c.shape->getNumChildShapes() > 0) c.shape->calculateLocalInertia(src.mass, inertia);
        const btTransform pose(bt(src.rotation), bt(src.position) + quatRotate(bt(src.rotation), bt(src.centerOfMass)));
        c.motion = std::make_unique<btDefaultMotionState>(pose);
        c.body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(src.mass, c.motion.get(), c.shape.get(), inertia));
        c.body->setActivationState(DISABLE_DEACTIVATION);
        m.world.addRigidBody(c.body.get());
        c.last = c.body->getCenterOfMassPosition();
        btRaycastVehicle::btVehicleTuning tuning;
        if (rays == Rays::CarefulWheels) {
            c.careful = std::make_unique<CarefulRaycaster>();
            c.vehicle = std::make_unique<CarefulVehicle>(tuning, c.body.get(), *c.careful, *m.world.getBroadphase());
        } else {
            c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), &m.raycaster);
        }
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
        m.world.addAction(c.vehicle.get());
    }
}

FairWorld::~FairWorld() {
    Impl& m = *impl_;
    for (auto& c : m.cars) {
        m.world.removeAction(c.vehicle.get());
        m.world.removeRigidBody(c.body.get());
    }
    for (auto& o : m.statics) m.world.removeRigidBody(o.get());
}

void FairWorld::frame() {
    Impl& m = *impl_;
    m.clock.frame([&] {
        m.controls();
        m.world.stepSimulation(static_cast<btScalar>(StepClock::kStep), 0, static_cast<btScalar>(StepClock::kStep));
    });
    m.castRays(m.rays);
    ++m.frameNo;
    m.check();
}

FairWorld::RayAnswers FairWorld::castRays(Rays rays) { return impl_->castRays(rays); }

void FairWorld::resetDriveCheck() {
    Impl& m = *impl_;
    m.frames = 0;
    m.contactSum = m.speedSum = 0;
    for (auto& c : m.cars) {
        c.driven = 0;
        c.last = c.body->getCenterOfMassPosition();
    }
}

FairWorld::Drive FairWorld::drive() const {
    const Impl& m = *impl_;
    Drive d;
    d.frames = m.frames;
    int moved = 0;
    for (const auto& c : m.cars) {
        if (c.source->rays == 0) continue;
        ++d.aiCars;
        d.wheels += c.vehicle->getNumWheels();
        d.meanDistance += c.driven;
        moved += c.driven >= Drive::kMovedMetres ? 1 : 0;
    }
    if (d.aiCars > 0) {
        d.meanDistance /= d.aiCars;
        d.carsThatMoved = static_cast<double>(moved) / d.aiCars;
    }
    if (m.frames > 0) {
        d.wheelsInContact = m.contactSum / m.frames;
        d.meanSpeedKmh = m.speedSum / m.frames;
    }
    return d;
}

size_t FairWorld::vehicles() const { return impl_->cars.size(); }

} // namespace bench
