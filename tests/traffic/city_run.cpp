/*
 * Plays one level scene without a player: it loads the scene with a chosen vehicle, steps it by a
 * frame clock while holding the countdown, and can stand the vehicle in traffic as an obstacle.
 * The two flows keep their choice, clock and lost state in different places, so most methods
 * branch on primary_. The constructor gathers the AI cars once, and parkPlayerInLane picks a spot
 * that standPlayerAt then applies.
 */
#include "tests/traffic/city_run.h"

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/prefs.h"
#include "level/CompAndfail.h"
#include "level/GameManager.h"
#include "level/GameManagers.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "traffic/WayRoad.h"

namespace traffic_test {

namespace {

constexpr int kLevelScene = 4;

game::SessionOptions options(const std::string& flow) {
    // A function-local static runs its initialiser once per process, so the probe type is
    // registered a single time however many runs are built, and before the first session is
    // created.
    static const bool registered = [] {
        engine::Registry::get().add<TouchProbe>("TouchProbe");
        return true;
    }();
    (void)registered;
    game::SessionOptions o;
    o.flow = flow;
    o.memoryStore = true;
    return o;
}

} // namespace

CityRun::CityRun(const std::string& flow, int vehicle, int level)
    : session_(options(flow)), primary_(flow == "primary"), vehicle_(vehicle), level_(level) {
    engine::Debug::setStderr(false);
    if (primary_) {
        // The choice has to be stored before the scene loads, so that its scripts find it when
        // they start.
        engine::Prefs::SetInt("vehicles", vehicle);
        LevelSelection::Levels = level;
    } else {
        Garage::CarStatus = vehicle;
        LevelSelections::CheckLevelStatus = level;
    }
    world().loadSceneNow(kLevelScene);
    std::vector<engine::Component*> found;
    world().findComponentsOfType(*engine::Registry::typeOf<ISMART>(), found);
    // The search was by ISMART's type, which makes the cast valid. The pointers are not owned and
    // hold only while this scene stays loaded.
    for (engine::Component* c : found) cars_.push_back(static_cast<ISMART*>(c));
}

engine::GameObject* CityRun::player() {
    if (primary_) return world().findPath("Vehicles/Bus" + std::to_string(vehicle_));
    return world().findPath("PlayerBus/Car" + std::to_string(vehicle_));
}

void CityRun::holdCountdown() {
    if (primary_) {
        // Cleared again after every step, so a script that sets it gets one frame of countdown at
        // most.
        GameManager::startTimer = false;
        return;
    }
    // The alternate level's clock is the animation on its level object.
    if (engine::GameObject* level = world().findPath("Levels/Level" + std::to_string(level_)))
        if (auto* clock = level->GetComponent<engine::Animation>()) clock->setEnabled(false);
}

void CityRun::run(FrameClock& clock, double seconds) {
    // The end counts from the time actually reached. A call may overrun by less than one frame,
    // and the next call starts from there.
    const double end = time_ + seconds;
    while (time_ < end) {
        const float dt = clock.next();
        world().step(dt);
        holdCountdown();
        time_ += dt;
    }
}

bool CityRun::lost() {
    if (primary_) {
        GameManager* gm = GameManager::Instance.get();
        engine::GameObject* failed = gm ? gm->p_Failed.get() : nullptr;
        // A missing manager or panel counts as not lost.
        return failed && failed->activeSelf();
    }
    return CompAndfail::FailCounter != 0;
}

TouchProbe* CityRun::parkPlayerInLane() {
    engine::GameObject* road = world().findPath("Traffic/Roads/Road5");
    WayRoad* way = road ? road->GetComponent<WayRoad>() : nullptr;
    if (!way || way->waypoints.size() < 2) return nullptr;
    // The middle of the straight stretch between two points that lies farthest from every
    // junction of the 80 m street grid.
    auto fromJunctions = [](const engine::Vec3& p) {
        // Distance to the nearest multiple of 80: 130 rounds to 160 and gives 30; the most
        // possible is 40.
        auto off = [](float v) { return std::abs(v - 80 * std::round(v / 80)); };
        // A junction needs both coordinates near a grid line, so the larger offset counts: (40, 2)
        // is 40 away although z lies almost on a street.
        return std::max(off(p.x), off(p.z));
    };
    const size_t n = way->waypoints.size();
    engine::Vec3 a{0}, b{0};
    float best = -1;
    for (size_t i = 0; i < n; ++i) {
        // The modulo joins the last waypoint to the first, closing the ring.
        const engine::Vec3 p = way->waypoints[i]->position(), q = way->waypoints[(i + 1) % n]->position();
        const bool straight = std::abs(p.x - q.x) < 0.1f || std::abs(p.z - q.z) < 0.1f;
        const float away = fromJunctions((p + q) * 0.5f);
        if (straight && away > best) {
            best = away;
            a = p;
            b = q;
        }
    }
    const engine::Vec3 mid = (a + b) * 0.5f;
    // With x first, atan2 gives 0 degrees along +Z and 90 along +X, the yaw standPlayerAt takes.
    return standPlayerAt(mid.x, mid.z, std::atan2(b.x - a.x, b.z - a.z) * 180 / 3.14159265f);
}

TouchProbe* CityRun::standPlayerAt(float x, float z, float yawDegrees) {
    engine::GameObject* bus = player();
    if (!bus) return nullptr;
    const engine::Quat facing = engine::math::euler(0, yawDegrees, 0);
    // Keeps the vehicle's present height; only x and z move.
    const engine::Vec3 at{x, bus->transform().position().y, z};
    bus->transform().setPositionAndRotation(at, facing);
    if (auto* body = bus->GetComponent<engine::Rigidbody>()) {
        // The body gets the same pose as the transform, and zero velocities so that earlier motion
        // does not carry it out of place.
        body->setPosition(at);
        body->setRotation(facing);
        body->setVelocity({0, 0, 0});
        body->setAngularVelocity({0, 0, 0});
    }
    world().service<engine::Input>()->setButton("Brake", true);
    return bus->AddComponent<TouchProbe>();
}

} // namespace traffic_test
