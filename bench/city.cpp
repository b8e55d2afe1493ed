// The shipped city as the benchmark's world: the primary flow's first gameplay scene as it ships,
// with extra AI cars spread along its own roads up to a given count, the countdown stopped so the
// level never ends inside the window, and (for the static-geometry row) optionally without the
// buildings' colliders. Also reads back what the fair bare-Bullet world needs: every static
// collider and every vehicle as the game built them.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench/city.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "level/GameManager.h"
#include "menus/LevelSelection.h"
#include "traffic/ISMART.h"
#include "traffic/TrafficLights.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCityScene = "scene1";
constexpr float kMinGap = 7; // m between two cars placed on a road

engine::Json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return engine::Json::parse(in);
}

engine::Json* childNamed(engine::Json& obj, const std::string& name) {
    if (!obj.contains("children")) return nullptr;
    for (auto& c : obj["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

/// The points of a road loop in the scene file, in order.
std::vector<engine::Vec3> roadPoints(engine::Json& road) {
    std::vector<engine::Vec3> out;
    if (!road.contains("children")) return out;
    for (auto& p : road["children"]) {
        const auto& at = p.at("position");
        out.emplace_back(at[0].get<float>(), at[1].get<float>(), at[2].get<float>());
    }
    return out;
}

/// The scene file with its own cars and, up to `cars`, copies of them spread evenly along the
/// roads (each copy drives the road it stands on, toward its next point, away from the others).
engine::Json sceneWithCars(const fs::path& file, int cars) {
    engine::Json scene = readJson(file);
    engine::Json* traffic = nullptr;
    for (auto& o : scene.at("objects"))
        if (o.value("name", "") == "Traffic") traffic = &o;
    engine::Json* carList = traffic ? childNamed(*traffic, "Cars") : nullptr;
    engine::Json* roadList = traffic ? childNamed(*traffic, "Roads") : nullptr;
    if (!carList || !roadList) throw std::runtime_error(file.string() + ": no Traffic/Cars or Traffic/Roads");
    auto& own = (*carList)["children"];
    const int extra = cars - static_cast<int>(own.size());
    if (extra <= 0) return scene;

    std::vector<engine::Json> templates; // own cars that drive a road
    std::vector<engine::Vec3> taken;
    for (auto& c : own) {
        const auto& at = c.at("position");
        taken.emplace_back(at[0].get<float>(), at[1].get<float>(), at[2].get<float>());
        if (c.contains("overrides") && c["overrides"].dump().find("\"Waypoints\"") != std::string::npos)
            templates.push_back(c);
    }
    struct Slot {
        std::string road;
        engine::Vec3 at, next;
        int nextPoint;
    };
    // Candidate places every kMinGap metres along every loop.
    std::vector<Slot> slots;
    for (auto& road : (*roadList)["children"]) {
        const std::vector<engine::Vec3> pts = roadPoints(road);
        const std::string path = "Traffic/Roads/" + road.value("name", "");
        for (size_t i = 0; i < pts.size(); ++i) {
            const engine::Vec3 a = pts[i], b = pts[(i + 1) % pts.size()];
            const float len = engine::math::length(b - a);
            for (float s = 0; s < len; s += kMinGap)
                slots.push_back(
                    {path, a + (b - a) * (s / std::max(len, 1e-3f)), b, static_cast<int>((i + 1) % pts.size())});
        }
    }
    auto clear = [&](const engine::Vec3& p) {
        for (const auto& t : taken)
            if (engine::math::length(p - t) < kMinGap) return false;
        return true;
    };
    if (templates.empty()) throw std::runtime_error(file.string() + ": no car drives a road");
    int placed = 0;
    // Evenly over the candidates: every k-th, then the gaps, until enough are placed.
    for (size_t stride = std::max<size_t>(1, slots.size() / static_cast<size_t>(extra)); placed < extra && stride > 0;
         stride /= 2) {
        for (size_t i = 0; i < slots.size() && placed < extra; i += stride) {
            const Slot& s = slots[i];
            if (!clear(s.at)) continue;
            engine::Json car = templates[static_cast<size_t>(placed) % templates.size()];
            const engine::Vec3 d = s.next - s.at;
            car["name"] = "BenchCar" + std::to_string(placed);
            car["position"] = {s.at.x, s.at.y + 0.1f, s.at.z};
            car["euler"] = {0, std::atan2(d.x, d.z) * 57.29578f, 0};
            auto& ai = car["overrides"]["."]["ISMART"];
            ai["Waypoints"] = s.road;
            ai["currentWaypoint"] = s.nextPoint;
            ai["FindWaypoint"] = false;
            own.push_back(car);
            taken.push_back(s.at);
            ++placed;
        }
    }
    if (placed < extra)
        throw std::runtime_error("room for only " + std::to_string(placed) + " extra cars on the roads");
    return scene;
}

template <class T>
std::vector<T*> all(const engine::World& w) {
    std::vector<engine::Component*> found;
    w.findComponentsOfType(*engine::Registry::typeOf<T>(), found);
    std::vector<T*> out;
    for (auto* c : found) out.push_back(static_cast<T*>(c));
    return out;
}

bool drivenByLights(const engine::GameObject& o) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<TrafficLights>()) return true;
    return false;
}

/// The highest point of a box collider, in world space.
float boxTop(const engine::BoxCollider& c) {
    const engine::Transform& t = c.transform();
    float top = -1e9f;
    for (int i = 0; i < 8; ++i) {
        const engine::Vec3 corner(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        top = std::max(top, t.TransformPoint(c.center() + corner * c.size()).y);
    }
    return top;
}

/// Where a car's driver casts its upper row of obstacle rays, by the driver's rule: just under
/// the roof of the car's own body box, at most ISMART::kUpperRayRise; none for a body too low.
float upperRayRise(const engine::GameObject& car) {
    float roof = -1e9f;
    bool found = false;
    for (const auto& c : car.components())
        if (const auto* b = dynamic_cast<const engine::BoxCollider*>(c.get()); b && !b->isTrigger()) {
            roof = std::max(roof, b->center().y + b->size().y / 2);
            found = true;
        }
    if (!found) return ISMART::kUpperRayRise;
    const float rise = std::min(ISMART::kUpperRayRise, roof - ISMART::kRoofMargin);
    return rise >= ISMART::kRoofMargin ? rise : 0;
}

/// How far beside the centre line a car's driver casts the rays along the edges of its body, by
/// the driver's rule: half the width of its body box and ISMART::kPathMargin; none without one.
float pathHalfWidth(const engine::GameObject& car) {
    float half = 0;
    for (const auto& c : car.components())
        if (const auto* b = dynamic_cast<const engine::BoxCollider*>(c.get()); b && !b->isTrigger())
            half = std::max(half, std::abs(b->center().x) + b->size().x / 2);
    return half > 0 ? half + ISMART::kPathMargin : 0;
}

} // namespace

float CityRun::lightCycleSeconds() const {
    float longest = 0;
    for (auto* l : all<TrafficLights>(w()))
        longest = std::max(longest, l->RedTime + l->GreenTime + 5 * l->DelayTime); // red, yellow, green, blinks
    return longest;
}

int CityRun::buildingsOff() {
    int n = 0;
    for (auto* c : all<engine::BoxCollider>(w())) {
        if (!c->enabled() || c->isTrigger() || c->attachedRigidbody() || drivenByLights(c->gameObject())) continue;
        if (boxTop(*c) <= kStreetLevel + 0.5f) continue; // the ground and the river bed stay
        c->setEnabled(false);
        ++n;
    }
    return n;
}

bool CityRun::levelEnded() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return true;
    auto shown = [](const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); };
    return shown(gm->p_Failed) || shown(gm->p_Completed);
}

void CityRun::stopCountdown() { GameManager::startTimer = false; }

CityRun::CityRun(int cars, const fs::path& work) {
    game::SessionOptions so;
    so.memoryStore = true;
    session = std::make_unique<game::Session>(so);
    engine::World& w = session->world();
    w.makeCurrent();
    engine::Debug::setStderr(false);
    const auto index = w.buildList().indexOf(kCityScene);
    if (!index) throw std::runtime_error(std::string("no ") + kCityScene + " in the build list");
    LevelSelection::Levels = 1; // as the level selection hands it over
    const fs::path source = w.assetsRoot() / w.buildList().scenes[static_cast<size_t>(*index)].file;
    // A name of this process's own: measurements may run side by side (under callgrind, say).
    const fs::path file = work / ("city_" + std::to_string(cars) + "_" + std::to_string(::getpid()) + ".json");
    fs::create_directories(work);
    {
        std::ofstream out(file);
        out << sceneWithCars(source, cars).dump();
    }
    w.loadSceneFileNow(file, *index, kCityScene);
    fs::remove(file);
}

CityRun::~CityRun() { engine::Debug::setStderr(true); }

CityLayout CityRun::layout() const {
    CityLayout out;
    for (auto* c : all<engine::BoxCollider>(w())) {
        if (!c->enabled() || !c->gameObject().activeInHierarchy() || c->isTrigger() || c->attachedRigidbody()) continue;
        const engine::Transform& t = c->transform();
        out.statics.push_back({t.TransformPoint(c->center()), t.rotation(), glm::abs(c->size() * t.lossyScale())});
    }
    for (auto* rb : all<engine::Rigidbody>(w())) {
        std::vector<engine::WheelCollider*> wheels;
        rb->gameObject().GetComponentsInChildren(wheels, false);
        if (wheels.empty()) continue;
        CityLayout::Car car;
        const engine::Transform& t = rb->transform();
        car.position = t.position();
        car.rotation = t.rotation();
        car.mass = rb->mass();
        car.centerOfMass = rb->centerOfMass();
        const engine::Quat toCarRotation = glm::inverse(t.rotation());
        auto toCar = [&](const engine::Vec3& p) { return toCarRotation * (p - t.position()); };
        std::vector<engine::BoxCollider*> boxes;
        rb->gameObject().GetComponentsInChildren(boxes, false);
        for (auto* b : boxes) {
            if (b->isTrigger() || !b->enabled()) continue;
            const engine::Transform& bt = b->transform();
            car.boxes.push_back({toCar(bt.TransformPoint(b->center())), toCarRotation * bt.rotation(),
                                 glm::abs(b->size() * bt.lossyScale())});
        }
        for (auto* w : wheels)
            car.wheels.push_back({toCar(w->transform().TransformPoint(w->center)), w->radius, w->suspensionDistance,
                                  w->suspensionSpring.spring, w->suspensionSpring.damper});
        if (auto* ai = rb->gameObject().GetComponent<ISMART>()) {
            car.rays = ai->rayMod == ISMART::Rays::Yes ? 5 : 1;
            car.rayLength = ai->RaySize;
            car.rayAngle = ai->RayAngle;
            car.rayMask = static_cast<uint32_t>(ai->HitLayer);
            car.upperRayRise = upperRayRise(rb->gameObject());
            car.pathHalfWidth = pathHalfWidth(rb->gameObject());
        }
        out.cars.push_back(car);
    }
    return out;
}

} // namespace bench
