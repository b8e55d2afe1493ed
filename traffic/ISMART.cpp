#include "traffic/ISMART.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/fx/fx_scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace {

constexpr engine::Color kCentreRay{1, 0.92f, 0.016f, 1}; // yellow
constexpr engine::Color kSideRay{1, 1, 1, 1};
constexpr engine::Color kRayHit{1, 0, 0, 1};
constexpr float kRegionPad = 0.1f; // m around the fan's rays, more than their rounding

float squaredDistance(const engine::Vec3& a, const engine::Vec3& b) {
    const engine::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

/// Where a car casts its obstacle rays this frame: the physics asked once for all of them, and
/// whether the debug overlay draws them. Its rays never see the car's own body.
struct RayCaster {
    engine::PhysicsWorld* physics = engine::PhysicsWorld::get();
    bool drawn = engine::DebugDraw::shown();
    uint32_t mask;
    const engine::Rigidbody* self;

    bool operator()(const engine::Vec3& origin, const engine::Vec3& dir, float length,
                    const engine::Color& color) const {
        const bool hit = length > 0 && physics && physics->Raycast(origin, dir, length, mask, self);
        if (drawn) engine::DebugDraw::ray(origin, engine::math::normalized(dir) * length, hit ? kRayHit : color);
        return hit;
    }
};

const char* driveName(ISMART::WDriveType d) {
    const auto i = static_cast<size_t>(d);
    const auto& names = engine::EnumNames<ISMART::WDriveType>::names;
    return i < names.size() ? names[i] : "an unknown drive layout";
}

} // namespace

// --- start ---------------------------------------------------------------------------------------

void ISMART::Start() {
    // Wheels in hierarchy order, and the body.
    std::vector<engine::WheelCollider*> wheels;
    gameObject().GetComponentsInChildren<engine::WheelCollider>(wheels, true);
    m_Wheels.assign(wheels.begin(), wheels.end());
    wheels_.reserve(m_Wheels.size());
    rb = gameObject().GetComponent<engine::Rigidbody>();

    // Engine sound: added disabled, then enabled so the loop starts with its settings in place.
    if (EngineAudio) {
        if (engine::AudioSource* s = gameObject().AddComponent<engine::AudioSource>()) {
            s->setEnabled(false);
            s->clip = EngineAudio;
            s->loop = true;
            s->volume = 0;
            s->setEnabled(true);
            s->spatialBlend = 1;
            audioS = s;
        }
    }

    // Road: the first one in the scene when none is set and FindWaypoint asks for it.
    if (!Waypoints && FindWaypoint) Waypoints = world().findObjectOfType<WayRoad>();

    // Wheel meshes: without a template the first wheel's tyre becomes the template.
    for (const auto& w : m_Wheels) {
        engine::WheelCollider* wc = w.get();
        if (!wc) continue;
        engine::GameObject* copy = nullptr;
        if (engine::GameObject* shape = wheelShape.get()) {
            copy = world().instantiate(*shape);
        } else {
            copy = world().instantiatePrefab("FamilyCarTyre");
            wheelShape = copy;
        }
        if (copy) copy->transform().SetParent(&wc->transform(), true);
    }

    // Preset, then the torque the car returns to.
    applyPreset();
    tmptorque = torque;

    if (!checkSceneData()) Parking = true;

    upperRayRise_ = upperRayRiseFor(gameObject());
    pathHalfWidth_ = pathHalfWidthFor(gameObject());
    for (const auto& c : gameObject().components())
        if (const auto* b = dynamic_cast<const engine::BoxCollider*>(c.get()); b && !b->isTrigger())
            rearReach_ = std::max(rearReach_, b->size().z / 2 - b->center().z + kRearRoom);

    // The searches' scratch holds every way point from the start, inactive ones too, so
    // driving never grows it.
    const size_t ways = world().taggedCount("Way");
    found_.reserve(std::max(ways, world().taggedCount("Enemy")));
    policeAddons.Enemys2.reserve(ways);
    policeAddons.Enemys.reserve(world().taggedCount("Enemy"));

    // A first goal near where the car stands.
    nearestPointSearch();
}

void ISMART::applyPreset() {
    switch (CarType) {
    case CType::NormalCar:
        driveType = WDriveType::FrontWheelDrive;
        rayMod = Rays::Yes;
        torque = 300;
        maxSpeed = 40;
        brakeTorque = 5000;
        break;
    case CType::SportCar:
        driveType = WDriveType::RearWheelDrive;
        rayMod = Rays::Yes;
        torque = 1000;
        maxSpeed = 135;
        brakeTorque = 10000;
        break;
    case CType::Truck:
        driveType = WDriveType::AllWheelDrive;
        rayMod = Rays::No;
        torque = 500;
        maxSpeed = 40;
        brakeTorque = 7500;
        break;
    case CType::Police:
        driveType = WDriveType::FrontWheelDrive;
        rayMod = Rays::No;
        torque = 100;
        maxSpeed = 40;
        brakeTorque = 5000;
        if (engine::GameObject* bar = policeAddons.PoliceLights.get()) bar->SetActive(false);
        break;
    case CType::Custom: break;
    }
}

void ISMART::badData(const std::string& problem) {
    if (reported_) return;
    reported_ = true;
    engine::Debug::LogError("ISMART on " + gameObject().path() + ": " + problem + "; the car stays parked");
}

bool ISMART::checkSceneData() {
    if (!rb) {
        badData("needs a Rigidbody on its own object");
        badData_ = true;
        return false;
    }
    const size_t needed = driveType == WDriveType::FrontWheelDrive ? 2 : 4;
    if (m_Wheels.size() < needed) {
        badData(std::string(driveName(driveType)) + " needs " + std::to_string(needed) +
                " wheel colliders, the car has " + std::to_string(m_Wheels.size()));
        badData_ = true;
        return false;
    }
    if (WayRoad* road = Waypoints.get(); road && road->transform().childCount() == 0) {
        badData("its road " + road->gameObject().path() + " has no points");
        return false; // parks through navigation, which finds no point either
    }
    return true;
}

// --- every physics step --------------------------------------------------------------------------

void ISMART::FixedUpdate() {
    navigate();
    engineSound();
    if (CarType == CType::Police && !badData_) policeAddon();
}

void ISMART::navigate() {
    if (badData_) {
        Parking = true;
        return;
    }
    // No road: park.
    WayRoad* road = Waypoints.get();
    if (!road) {
        Parking = true;
        return;
    }
    const int n = static_cast<int>(road->waypoints.size());
    if (n == 0) { // nothing to index: treated like no road
        badData("its road " + road->gameObject().path() + " has no points");
        Parking = true;
        return;
    }
    // Wrap the goal index past the end and skip point 0; park at the last point if asked.
    if (currentWaypoint >= n) currentWaypoint = 0;
    else if (currentWaypoint == 0) currentWaypoint = 1;
    if (currentWaypoint == n - 1 && ParkingOnEnd) Parking = true;
    // A chase steers at the target instead.
    if (policeAddons.Chase) {
        goalBehind_ = false;
        chaseNavigate();
        return;
    }
    // The goal at the car's height. On a one-point road the wrap above makes the goal index 1; the goal stays that one
    // point.
    engine::Transform* point = road->waypoints[static_cast<size_t>(std::min(currentWaypoint, n - 1))].get();
    if (!point) return; // a destroyed point: keep the last steering
    const engine::Vec3 p = point->position();
    const engine::Vec3 local = transform().InverseTransformPoint({p.x, transform().position().y, p.z});
    const float distance = engine::math::length(local);
    // Steering: the lateral offset in local units is used as degrees directly; a goal behind
    // the car (one it ran past, pushed or steered out of its lane) takes full lock towards its
    // side, where the offset alone would drive the car straight away from it.
    angle = engine::math::clamp(local.x, -maxAngle, maxAngle);
    goalBehind_ = local.z < 0;
    if (goalBehind_) angle = local.x < 0 ? -maxAngle : maxAngle;

    nearestPointSearch();
    laneOffset_ = offsetFromLane(*road, n);
    // Slow when closing on the goal: metres against km/h, as plain numbers.
    Slow = distance < Speed;
    // Arrival: the next point becomes the goal.
    if (distance < NextWay) currentWaypoint = currentWaypoint + 1;
}

void ISMART::nearestPointSearch() {
    if (currentWaypoint != currentWaypoint2) return;
    world().findAllWithTag("Way", found_);
    policeAddons.Enemys2.assign(found_.begin(), found_.end());
    const engine::Vec3 p = transform().position();
    float best = std::numeric_limits<float>::infinity();
    for (engine::GameObject* o : found_) {
        if (!onOwnRoad(*o)) continue;
        const engine::Vec3 op = o->transform().position();
        const float d = squaredDistance(p, op);
        if (d < best && op.y - p.y > 0) {
            const int s = o->transform().GetSiblingIndex();
            if (s >= currentWaypoint2) currentWaypoint2 = s;
            currentWaypoint = currentWaypoint2;
            best = d;
        }
    }
}

bool ISMART::onOwnRoad(const engine::GameObject& point) const {
    // A point's sibling index is an index into its own road only: another road's point 27 is
    // nowhere near this road's point 27, and a car sent there leaves its lane across the city.
    const WayRoad* road = Waypoints.get();
    return !road || point.transform().parent() == &road->transform();
}

void ISMART::engineSound() {
    engine::AudioSource* s = audioS.get();
    if (!s) return;
    s->volume = Speed * 0.01f;
    const float p = MotorRPM / 10000;
    s->pitch = p;
    if (s->pitch > 2) s->pitch = 2;
    if (p < 1) s->pitch = 1;
}

// --- police add-on ---------------------------------------------------------------------------------

void ISMART::policeAddon() {
    PoliceAddons& pa = policeAddons;
    // Nearest "Enemy"; without a candidate the last target stays.
    world().findAllWithTag("Enemy", found_);
    pa.Enemys.assign(found_.begin(), found_.end());
    const engine::Vec3 p = transform().position();
    float best = std::numeric_limits<float>::infinity();
    for (engine::GameObject* o : found_) {
        const float d = squaredDistance(p, o->transform().position());
        if (d < best) {
            pa.Target = o;
            best = d;
        }
    }
    engine::GameObject* target = pa.Target.get();
    if (!target) return;
    // Chase inside the range, patrol outside it (not while parked); at exactly the range the mode stays as it was.
    pa.EnemyRange = engine::math::distance(p, target->transform().position());
    const float range = static_cast<float>(pa.ChaseRange);
    if (pa.EnemyRange > range && !Parking) patrolSettings();
    if (pa.EnemyRange < range) chaseSettings();
}

void ISMART::patrolSettings() {
    policeAddons.Chase = false;
    torque = tmptorque = 350;
    maxSpeed = 40;
    brakeTorque = 5000;
    rayMod = Rays::No;
    if (engine::GameObject* bar = policeAddons.PoliceLights.get()) bar->SetActive(false);
}

void ISMART::chaseSettings() {
    policeAddons.Chase = true;
    torque = tmptorque = 1000;
    maxSpeed = 40;
    brakeTorque = 10000;
    rayMod = Rays::Yes;
    Parking = false;
    if (engine::GameObject* bar = policeAddons.PoliceLights.get()) bar->SetActive(true);
}

void ISMART::chaseNavigate() {
    PoliceAddons& pa = policeAddons;
    const engine::Vec3 p = transform().position();
    // Straight at the target (a vanished target keeps the last steering).
    if (engine::GameObject* target = pa.Target.get()) {
        const engine::Vec3 t = target->transform().position();
        angle = engine::math::clamp(transform().InverseTransformPoint({t.x, p.y, t.z}).x, -maxAngle, maxAngle);
    }
    // The point search runs every chase step, whatever the indices, and records the point.
    world().findAllWithTag("Way", found_);
    pa.Enemys2.assign(found_.begin(), found_.end());
    float best = std::numeric_limits<float>::infinity();
    for (engine::GameObject* o : found_) {
        if (!onOwnRoad(*o)) continue;
        const engine::Vec3 op = o->transform().position();
        const float d = squaredDistance(p, op);
        if (d < best && op.y - p.y > 0) {
            pa.Target2 = o;
            const int s = o->transform().GetSiblingIndex();
            if (s >= currentWaypoint2) currentWaypoint2 = s;
            currentWaypoint = currentWaypoint2;
            best = d;
        }
    }
}

// --- every frame -----------------------------------------------------------------------------------

engine::WheelCollider* ISMART::wheel(size_t i) const { return i < wheels_.size() ? wheels_[i] : nullptr; }

void ISMART::Update() {
    // The wheels, looked up once: nothing destroys them during the update.
    wheels_.resize(m_Wheels.size());
    for (size_t i = 0; i < m_Wheels.size(); ++i) wheels_[i] = m_Wheels[i].get();
    // Vehicle sub-steps on the first wheel.
    if (engine::WheelCollider* first = wheel(0)) first->ConfigureVehicleSubsteps(criticalSpeed, stepsBelow, stepsAbove);
    // Drag grows with speed; the speed is clamped to maxSpeed and read in km/h.
    if (!rb) rb = gameObject().GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = rb.get()) {
        engine::Vec3 v = body->velocity();
        const float magnitude = engine::math::length(v);
        body->setDrag(magnitude / 200);
        if (magnitude > maxSpeed) {
            v = engine::math::clampMagnitude(v, maxSpeed);
            body->setVelocity(v);
        }
        Speed = engine::math::length(v) * 3.6f;
    }
    // The rays' reach, fixed for the whole frame.
    rayD_ = transform().forward() * RaySize;
    rayK_ = Speed * 0.01f + 0.5f;
    // The engine figure holds its last value while slowing.
    if (!Slow) MotorRPM = power.Evaluate(torque) * Speed * 10;
    // Obstacle rays, then the wheel pass once per wheel.
    castRays();
    for (size_t w = 0; w < m_Wheels.size(); ++w) wheelPass(w);
    backOff(engine::Time::deltaTime());
    setBrakeLights(lightsOn_);
}

void ISMART::castRays() {
    const engine::Vec3 up = transform().up();
    const engine::Vec3 low = transform().position();
    const engine::Vec3 high = low + up * upperRayRise_;
    const bool twoRows = upperRayRise_ > 0;
    const RayCaster cast{.mask = static_cast<uint32_t>(HitLayer), .self = rb.get()};
    // The fan: the centre ray, then with side rays on, right near, right far, left near, left far.
    struct Ray {
        engine::Vec3 dir;
        float length;
        const engine::Color& color;
    };
    const bool sides = rayMod == Rays::Yes;
    // The side rays turn rayD_ about `up` by fixed angles: engine::math::angleAxis, with the sines
    // and cosines of the half angles kept while RayAngle holds.
    if (sides) {
        const float degrees[4] = {RayAngle / 2, RayAngle, -RayAngle / 2, -RayAngle};
        for (size_t k = 0; k < 4; ++k) fanTurns_[k].set(degrees[k] * engine::math::kDeg2Rad * 0.5f);
    }
    const engine::Vec3 axis = glm::normalize(up);
    auto side = [&](size_t k) {
        return Ray{engine::Quat(fanTurns_[k].cos, axis * fanTurns_[k].sin) * rayD_, RaySize, kSideRay};
    };
    const Ray centre{rayD_ * rayK_, rayK_ * RaySize, kCentreRay};
    const Ray fan[] = {centre, sides ? side(0) : centre, sides ? side(1) : centre, sides ? side(2) : centre,
                       sides ? side(3) : centre};
    const size_t count = sides ? 5 : 1;
    // The side rays only nudge the steering, and what stands beside a car changes little in a
    // frame: each pair (near, far) keeps its answers until they are kSideRayHold old, the two
    // pairs in turn (at 60 Hz each is cast every other frame; at 30 Hz and slower, every frame).
    bool castSide[5] = {true, false, false, false, false};
    if (sides) {
        const float dt = engine::Time::deltaTime();
        for (size_t pair = 0; pair < 2; ++pair) {
            sideAge_[pair] += dt;
            if (sideAge_[pair] + kSideRaySlack < kSideRayHold) continue;
            sideAge_[pair] = 0;
            castSide[1 + pair] = castSide[3 + pair] = true; // right and left
        }
        // Both cast at once (the first frame, or frames as long as the hold): the far pair counts
        // a frame older, so that where frames are shorter the pairs take turns from now on.
        if (castSide[1] && castSide[2]) sideAge_[1] = dt;
    } else {
        sideAge_ = {kNeverCast, kNeverCast}; // back on, both look at once
    }
    // The broadphase is asked once for the box around every ray of the fan cast now (both rows).
    engine::Vec3 lo = glm::min(low, high), hi = glm::max(low, high);
    for (size_t i = 0; i < count; ++i) {
        if (!castSide[i]) continue;
        const float n = engine::math::length(fan[i].dir);
        if (!(n > 0) || !(fan[i].length > 0)) continue;
        const engine::Vec3 reach = fan[i].dir / n * fan[i].length;
        lo = glm::min(lo, glm::min(low + reach, high + reach));
        hi = glm::max(hi, glm::max(low + reach, high + reach));
    }
    // The path rays (pathBlocked) start up to the car's half width beside it and turn by at
    // most maxAngle: the box grows by their offset and by the steered ray's reach.
    const engine::Vec3 pad(kRegionPad + pathHalfWidth_ + steeredReach());
    const engine::RaycastRegion region(lo - pad, hi + pad);
    // A direction is blocked when either row sees something; the upper row is cast only when
    // the lower one saw nothing.
    auto blockedFrom = [&](const engine::Vec3& offset, const Ray& r) {
        return cast(low + offset, r.dir, r.length, r.color) ||
               (twoRows && cast(high + offset, r.dir, r.length, r.color));
    };
    auto blocked = [&](const Ray& r) { return blockedFrom(engine::Vec3(0), r); };
    hitC_ = blocked(fan[0]) || pathBlocked(blockedFrom, fan[0].dir, fan[0].length, up);
    if (!sides) return;
    if (castSide[1]) hitRN_ = blocked(fan[1]);
    if (castSide[2]) hitRF_ = blocked(fan[2]);
    if (castSide[3]) hitLN_ = blocked(fan[3]);
    if (castSide[4]) hitLF_ = blocked(fan[4]);
}

template <typename BlockedFrom>
bool ISMART::pathBlocked(BlockedFrom& blockedFrom, const engine::Vec3& ahead, float length, const engine::Vec3& up) {
    // The centre ray sees only what stands on the car's centre line: a car a metre off its lane
    // would brush past a bus its ray misses by a hand's width. Two more rays along the edges of
    // the car's body see everything the car would strike going straight on.
    const engine::Vec3 side = engine::math::normalized(glm::cross(up, ahead)) * pathHalfWidth_;
    if (pathHalfWidth_ > 0 &&
        (blockedFrom(side, {ahead, length, kCentreRay}) || blockedFrom(-side, {ahead, length, kCentreRay})))
        return true;
    // In a turn (and the moment the next point is taken, far to one side) the car goes where its
    // wheels point, not where its nose points: one more ray along the steering.
    const float turn = engine::math::clamp(goalSteer(), -maxAngle, maxAngle);
    if (std::abs(turn) < kSteeredRayFrom) return false;
    return blockedFrom(engine::Vec3(0), {engine::math::angleAxis(turn, up) * ahead, length, kCentreRay});
}

float ISMART::steeredReach() const { return std::abs(goalSteer()) < kSteeredRayFrom ? 0.0f : rayK_ * RaySize; }

float ISMART::pathHalfWidthFor(const engine::GameObject& car) {
    float half = 0;
    for (const auto& c : car.components())
        if (const auto* b = dynamic_cast<const engine::BoxCollider*>(c.get()); b && !b->isTrigger())
            half = std::max(half, std::abs(b->center().x) + b->size().x / 2);
    return half > 0 ? half + kPathMargin : 0; // no body box: the centre ray alone
}

float ISMART::upperRayRiseFor(const engine::GameObject& car) {
    float roof = -std::numeric_limits<float>::infinity();
    for (const auto& c : car.components())
        if (const auto* b = dynamic_cast<const engine::BoxCollider*>(c.get()); b && !b->isTrigger())
            roof = std::max(roof, b->center().y + b->size().y / 2);
    if (!std::isfinite(roof)) return kUpperRayRise; // no body box: the usual car height
    const float rise = std::min(kUpperRayRise, roof - kRoofMargin);
    return rise >= kRoofMargin ? rise : 0; // a body too low for a second row
}

void ISMART::steerSteeredWheels(float degrees) {
    const size_t steered = driveType == WDriveType::Wheeled8x8 ? 4 : 2;
    for (size_t i = 0; i < steered; ++i)
        if (engine::WheelCollider* w = wheel(i)) w->steerAngle = degrees;
}

namespace {

/// Puts `mesh`, a child of `wheel`, at a world pose. Under a chain of uniform scales (a car's
/// wheels always are) the wheel's world-to-local is its rotation turned back and its scale
/// divided out, far cheaper than the general 4x4 inverse setPositionAndRotation takes, once a
/// wheel and frame; the mesh sits where it did to within float rounding. The rotation is
/// taken as setRotation takes it.
void placeUnder(engine::Transform& mesh, const engine::Transform& wheel, const engine::Vec3& pos,
                const engine::Quat& rot) {
    for (const engine::Transform* t = &wheel; t; t = t->parent()) {
        const engine::Vec3& s = t->localScale();
        if (s.x != s.y || s.y != s.z) {
            mesh.setPositionAndRotation(pos, rot);
            return;
        }
    }
    const engine::Quat back = glm::inverse(wheel.rotation());
    mesh.setLocalPosition(back * (pos - wheel.position()) / wheel.lossyScale());
    mesh.setLocalRotation(back * rot);
}

} // namespace

void ISMART::wheelPass(size_t index) {
    engine::WheelCollider* W = wheel(index);
    auto brakeW = [W](float t) {
        if (W) W->brakeTorque = t;
    };
    // Goal steering: only front wheels write the goal steering.
    if (W && W->transform().localPosition().z > 0) steerSteeredWheels(goalSteer());
    // Wheel meshes: every wheel's mesh (its first child) to the wheel's pose. Each pass would write every
    // mesh and the last pass's writes are the ones that stay (no pass reads a mesh), so only the
    // last pass writes them, at the same point of the pass: what is seen is the same.
    if (wheelShape && index + 1 == m_Wheels.size()) {
        for (engine::WheelCollider* j : wheels_) {
            if (!j) continue;
            engine::Transform* mesh = j->transform().GetChild(0);
            if (!mesh) continue;
            engine::Vec3 pos;
            engine::Quat rot;
            j->GetWorldPose(pos, rot);
            placeUnder(*mesh, j->transform(), pos, rot);
        }
    }
    // Drive, with the torque the previous pass left.
    if (!Parking && !Brake) {
        size_t from = 0, to = 4;
        if (driveType == WDriveType::FrontWheelDrive) to = 2;
        else if (driveType == WDriveType::RearWheelDrive) from = 2;
        for (size_t i = from; i < to; ++i)
            if (engine::WheelCollider* w = wheel(i)) w->motorTorque = torque;
    }
    // Slow: a light brake on the front pair.
    if (Slow) {
        for (size_t i = 0; i < 2; ++i)
            if (engine::WheelCollider* w = wheel(i)) w->brakeTorque = kSlowBrake;
    } else {
        brakeW(0);
    }
    // Parking holds the brakes and centres this wheel.
    if (Parking) {
        torque = 0;
        brakeW(brakeTorque);
        if (W) W->steerAngle = 0;
        Brake = true;
    } else {
        torque = tmptorque;
        lightsOn_ = false;
        brakeW(0);
    }
    // Braking state: brake lights and brakes.
    if (Brake) {
        lightsOn_ = true;
        brakeW(brakeTorque);
    } else {
        torque = tmptorque;
        lightsOn_ = false;
        brakeW(0);
    }
    // Centre ray: brake, count, and reverse once blocked long enough.
    if (hitC_) {
        brakeW(brakeTorque);
        Brake = true;
        RayC = true;
        stack = stack + 1;
        if (stack >= kReverseAt && rayMod == Rays::Yes) {
            torque = kReverseTorque;
            brakeW(0);
            Brake = false;
            if (stack >= StackTime + kReverseSpan) {
                torque = tmptorque;
                stack = 0;
            }
        }
    } else {
        Brake = false;
        RayC = false;
    }
    // Restart: clear the counter early and turn away a little.
    if (Restart && stack > StackTime) {
        stack = 0;
        transform().Rotate(0, AngleStack * engine::Time::deltaTime(), 0);
    }
    // Side rays; the last hit in this order decides. Their nudge away is added to the goal
    // steering rather than put in its place: a car turning a corner with something on the
    // inside of the turn keeps turning (and the centre rays stop it short of what is in its
    // way) instead of running straight on across the junction and out of its lane.
    if (rayMod == Rays::Yes) {
        if (hitRN_) steerSteeredWheels(avoid(SmoothSteerAngle * -7));
        RayRN = hitRN_;
        if (hitRF_) steerSteeredWheels(avoid(SmoothSteerAngle * -12));
        RayRF = hitRF_;
        if (hitLN_) steerSteeredWheels(avoid(SmoothSteerAngle * 7));
        RayLN = hitLN_;
        if (hitLF_) steerSteeredWheels(avoid(SmoothSteerAngle * 12));
        RayLF = hitLF_;
    }
}

void ISMART::backOff(float dt) {
    if (!(BackOffAfter > 0) || Parking) {
        blockedFor_ = backingFor_ = 0;
        return;
    }
    if (backingFor_ <= 0) {
        blockedFor_ = hitC_ ? blockedFor_ + dt : 0;
        if (blockedFor_ < BackOffAfter || rearBlocked()) return;
        backingFor_ = kBackOffSeconds;
        blockedFor_ = 0;
    }
    backingFor_ -= dt;
    const bool blockedBehind = rearBlocked();
    if (blockedBehind) backingFor_ = 0; // something came up behind: stand and wait again
    // Backing at walking pace; stopped where it ends, so it never rolls on into what is behind.
    const float backwards = rb ? -glm::dot(rb->velocity(), transform().forward()) : 0;
    const bool backing = backingFor_ > 0;
    if (!backing && backwards <= 0) return;
    size_t from = 0, to = 4;
    if (driveType == WDriveType::FrontWheelDrive) to = 2;
    else if (driveType == WDriveType::RearWheelDrive) from = 2;
    const bool drive = backing && backwards < kBackOffSpeed;
    for (size_t i = from; i < to; ++i)
        if (engine::WheelCollider* w = wheel(i)) w->motorTorque = drive ? kReverseTorque : 0;
    for (const auto& ref : m_Wheels)
        if (engine::WheelCollider* w = ref.get()) w->brakeTorque = backing && !blockedBehind ? 0 : brakeTorque;
    if (!backing) return;
    // Straight back: turned wheels would swing the nose into what stands beside it. But a car
    // whose goal lies behind it (one that came round a junction at full lock, or out of a chase,
    // into a lane the wrong way) cannot turn for its goal in the room a back-off leaves: pulling
    // away it gains a few degrees and is held again, nose to nose with the car it faces, whose
    // queue leaves that car no room to give way. It backs off with its wheels turned away from
    // the goal, so that its nose swings round towards it, and every back-off gains as much of the
    // turn as the pull away after it.
    const float lock = PullAwayLock > 0 ? std::min(PullAwayLock, maxAngle) : maxAngle;
    steerSteeredWheels(goalBehind_ ? -std::copysign(lock, angle) : 0);
    Brake = false;
    lightsOn_ = false;
}

bool ISMART::rearBlocked() const {
    const engine::Vec3 back = -transform().forward();
    const engine::Vec3 up = transform().up();
    const engine::Vec3 side = engine::math::normalized(glm::cross(up, back)) * pathHalfWidth_;
    const engine::Vec3 low = transform().position(), high = low + up * upperRayRise_;
    const RayCaster cast{.mask = static_cast<uint32_t>(HitLayer), .self = rb.get()};
    for (const engine::Vec3& from : {low, high})
        for (const engine::Vec3& offset : {engine::Vec3(0), side, -side})
            if (cast(from + offset, back, rearReach_, kCentreRay)) return true;
    return false;
}

float ISMART::avoid(float nudge) const {
    // A nudge never takes the car further than kLaneSlack out of its lane: following a car a
    // little to one side, a side ray sees it for as long as it follows, and the nudges add up
    // until the car runs along the kerb.
    if ((nudge > 0 && laneOffset_ > kLaneSlack) || (nudge < 0 && laneOffset_ < -kLaneSlack)) return goalSteer();
    return engine::math::clamp(goalSteer() + nudge, -maxAngle, maxAngle);
}

float ISMART::offsetFromLane(const WayRoad& road, int n) const {
    // The lane is the line from the point before the goal to the goal.
    if (n < 2 || currentWaypoint < 1 || currentWaypoint >= n) return 0;
    const engine::Transform* from = road.waypoints[static_cast<size_t>(currentWaypoint - 1)].get();
    const engine::Transform* to = road.waypoints[static_cast<size_t>(currentWaypoint)].get();
    if (!from || !to) return 0;
    const engine::Vec3 a = from->position(), b = to->position(), p = transform().position();
    const float dx = b.x - a.x, dz = b.z - a.z, length = std::hypot(dx, dz);
    if (length < 1e-3f) return 0;
    // Positive to the right of the way from a to b.
    return ((p.x - a.x) * dz - (p.z - a.z) * dx) / length;
}

float ISMART::goalSteer() const {
    // Pulling away, the wheels turn no further than a standing tyre can drive through: at full
    // lock a car at rest only scrubs on the spot.
    if (PullAwayLock > 0 && Speed < kPullAwaySpeed) return engine::math::clamp(angle, -PullAwayLock, PullAwayLock);
    return angle;
}

void ISMART::setBrakeLights(bool on) {
    if (engine::GameObject* lights = BrakeLights.get(); lights && lights->activeSelf() != on) lights->SetActive(on);
}

bool ISMART::rayHit(int ray) const {
    switch (ray) {
    case 0: return RayC;
    case 1: return RayLF;
    case 2: return RayLN;
    case 3: return RayRN;
    case 4: return RayRF;
    default: return false;
    }
}

// --- registration ------------------------------------------------------------------------------------

void ISMART::reflect(engine::TypeBuilder<ISMART>& t) {
    // Car Mode
    t.field("CarType", &ISMART::CarType);
    t.field("driveType", &ISMART::driveType);
    t.field("rayMod", &ISMART::rayMod);
    t.field("HitLayer", &ISMART::HitLayer);
    t.field("Restart", &ISMART::Restart);
    t.field("StackTime", &ISMART::StackTime);
    t.field("BackOffAfter", &ISMART::BackOffAfter);
    t.field("PullAwayLock", &ISMART::PullAwayLock);
    t.field("stack", &ISMART::stack);
    // Car Settings
    t.field("power", &ISMART::power);
    t.field("torque", &ISMART::torque);
    t.field("tmptorque", &ISMART::tmptorque);
    t.field("maxSpeed", &ISMART::maxSpeed);
    t.field("maxAngle", &ISMART::maxAngle);
    t.field("brakeTorque", &ISMART::brakeTorque);
    t.field("SmoothSteerAngle", &ISMART::SmoothSteerAngle);
    t.field("RaySize", &ISMART::RaySize);
    t.field("RayAngle", &ISMART::RayAngle);
    t.field("BrakeLights", &ISMART::BrakeLights);
    t.field("m_Wheels", &ISMART::m_Wheels);
    t.field("wheelShape", &ISMART::wheelShape);
    t.field("rb", &ISMART::rb);
    t.field("EngineAudio", &ISMART::EngineAudio);
    t.field("audioS", &ISMART::audioS);
    // Car Info
    t.field("Speed", &ISMART::Speed);
    t.field("angle", &ISMART::angle);
    t.field("MotorRPM", &ISMART::MotorRPM);
    t.field("criticalSpeed", &ISMART::criticalSpeed);
    t.field("stepsBelow", &ISMART::stepsBelow);
    t.field("stepsAbove", &ISMART::stepsAbove);
    t.field("Brake", &ISMART::Brake);
    t.field("Slow", &ISMART::Slow);
    // Waypoints Setting
    t.field("FindWaypoint", &ISMART::FindWaypoint);
    t.field("Waypoints", &ISMART::Waypoints);
    t.field("currentWaypoint", &ISMART::currentWaypoint);
    t.field("currentWaypoint2", &ISMART::currentWaypoint2);
    t.field("Parking", &ISMART::Parking);
    t.field("ParkingOnEnd", &ISMART::ParkingOnEnd);
    t.field("NextWay", &ISMART::NextWay);
    // Police Addons
    t.field("policeAddons", &ISMART::policeAddons);
    // Debug
    t.field("RayC", &ISMART::RayC);
    t.field("RayLF", &ISMART::RayLF);
    t.field("RayLN", &ISMART::RayLN);
    t.field("RayRN", &ISMART::RayRN);
    t.field("RayRF", &ISMART::RayRF);
    t.field("AngleStack", &ISMART::AngleStack);
    t.field("m_WheelMeshes", &ISMART::m_WheelMeshes);
}

// --- scene form of the police settings -------------------------------------------------------------

void engine::Codec<ISMART::PoliceAddons>::read(const Json& j, ISMART::PoliceAddons& v, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail(std::string("expected an object, got ") + jsonTypeName(j));
    const std::string base = ctx.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        ctx.field = base + "." + key;
        const Json& value = it.value();
        if (key == "ChaseRange") Codec<int>::read(value, v.ChaseRange, ctx);
        else if (key == "PoliceLights") Codec<Ref<GameObject>>::read(value, v.PoliceLights, ctx);
        else if (key == "Target") Codec<Ref<GameObject>>::read(value, v.Target, ctx);
        else if (key == "Target2") Codec<Ref<GameObject>>::read(value, v.Target2, ctx);
        else if (key == "EnemyRange") Codec<float>::read(value, v.EnemyRange, ctx);
        else if (key == "Enemys") Codec<std::vector<Ref<GameObject>>>::read(value, v.Enemys, ctx);
        else if (key == "Enemys2") Codec<std::vector<Ref<GameObject>>>::read(value, v.Enemys2, ctx);
        else if (key == "Chase") Codec<bool>::read(value, v.Chase, ctx);
        else
            ctx.fail("unknown field (PoliceAddons has ChaseRange, PoliceLights, Target, Target2, EnemyRange, "
                     "Enemys, Enemys2, Chase)");
    }
    ctx.field = base;
}

void engine::Codec<ISMART::PoliceAddons>::write(const ISMART::PoliceAddons& v, Json& out) {
    out = Json{{"ChaseRange", v.ChaseRange},   {"PoliceLights", toJson(v.PoliceLights)},
               {"Target", toJson(v.Target)},   {"Target2", toJson(v.Target2)},
               {"EnemyRange", v.EnemyRange},   {"Enemys", toJson(v.Enemys)},
               {"Enemys2", toJson(v.Enemys2)}, {"Chase", v.Chase}};
}

void engine::Codec<ISMART::PoliceAddons>::copy(ISMART::PoliceAddons& dst, const ISMART::PoliceAddons& src,
                                               const CloneMap& map) {
    dst.ChaseRange = src.ChaseRange;
    Codec<Ref<GameObject>>::copy(dst.PoliceLights, src.PoliceLights, map);
    Codec<Ref<GameObject>>::copy(dst.Target, src.Target, map);
    Codec<Ref<GameObject>>::copy(dst.Target2, src.Target2, map);
    dst.EnemyRange = src.EnemyRange;
    Codec<std::vector<Ref<GameObject>>>::copy(dst.Enemys, src.Enemys, map);
    Codec<std::vector<Ref<GameObject>>>::copy(dst.Enemys2, src.Enemys2, map);
    dst.Chase = src.Chase;
}
