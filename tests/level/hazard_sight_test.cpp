// Every scripted hazard of the shipped levels (road works, the runaway cart, the walking nurses,
// the alternate flow's centre-line bollards) as the driver sees it: with the vehicle on its route
// 3 s before the place where the hazard can reach it, at the level's usual speed, behind the
// level's own chase camera, the hazard is on the screen (at 4:3, the narrowest view), nothing
// solid stands between it and the camera, and it is large enough to read. No coin lies on or
// just before a hazard's path, so collecting coins never leads into one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/camera.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/session.h"
#include "level/GameManager.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "tests/common/test_context.h"

namespace {

constexpr float kSightSeconds = 3;
constexpr float kAspect = 4.0f / 3.0f; // the narrowest screen shape we ship for
constexpr float kViewHeightPx = 720;
constexpr float kMinHeightPx = 24;   // the hazard's height on a 720-pixel-high view (36 px at 1080)
constexpr float kCoinClearance = 12; // m along the route, before and after a hazard's path

struct Flow {
    const char* name;
    int levels;
    float usualSpeed;          // m/s, a driver in a hurry on the straights
    float cornerSpeed;         // m/s through a corner of the route
    float acceleration;        // m/s², out of a stop or a corner
    std::vector<int> vehicles; // primary: "vehicles" 0, 1; alternate: the garage cars
};
const Flow kFlows[] = {
    {"primary", 5, 18, 6, 1.5f, {0, 1}},
    {"alternate", 10, 20, 6, 2.5f, {1, 2, 3, 4, 5, 6}},
};

using engine::Vec3;

float flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// The route as a polyline on the ground, with the distance along it of each point.
struct Route {
    std::vector<Vec3> pts;
    std::vector<float> at;

    void build() {
        at.assign(1, 0);
        for (size_t i = 1; i < pts.size(); ++i) at.push_back(at.back() + flat(pts[i - 1], pts[i]));
    }
    /// Distance along the route of the point nearest `p`, and how far off the route `p` lies.
    std::pair<float, float> nearest(const Vec3& p) const {
        float bestS = 0, bestD = 1e9f;
        for (size_t i = 1; i < pts.size(); ++i) {
            const Vec3 a = pts[i - 1], b = pts[i];
            const float len = at[i] - at[i - 1];
            if (len <= 0) continue;
            float t = ((p.x - a.x) * (b.x - a.x) + (p.z - a.z) * (b.z - a.z)) / (len * len);
            t = std::clamp(t, 0.0f, 1.0f);
            const Vec3 q = a + (b - a) * t;
            if (float d = flat(p, q); d < bestD) bestD = d, bestS = at[i - 1] + t * len;
        }
        return {bestS, bestD};
    }
    /// Point and heading at distance `s` along the route.
    std::pair<Vec3, Vec3> pose(float s) const {
        s = std::clamp(s, 0.0f, at.back());
        size_t i = 1;
        while (i + 1 < pts.size() && at[i] < s) ++i;
        const Vec3 a = pts[i - 1], b = pts[i];
        const float len = std::max(at[i] - at[i - 1], 1e-3f);
        Vec3 dir = b - a;
        dir.y = 0;
        return {a + (b - a) * ((s - at[i - 1]) / len), dir / std::max(glm::length(dir), 1e-3f)};
    }
};

/// Where the driver slows: the start and the stops (from rest), and the route's corners.
struct SlowPoint {
    float at, speed;
};

/// How fast the flow's driver goes at `s` m along the route: the usual speed, less where it is
/// still gathering speed after a stop or a corner.
float speedAt(const std::vector<SlowPoint>& slow, const Flow& flow, float s) {
    float v = flow.usualSpeed;
    for (const SlowPoint& p : slow)
        if (s >= p.at) v = std::min(v, std::sqrt(p.speed * p.speed + 2 * flow.acceleration * (s - p.at)));
    return std::max(v, 1.0f);
}

/// How far along the route the vehicle is `seconds` before it reaches `meet`.
float secondsBack(const std::vector<SlowPoint>& slow, const Flow& flow, float meet, float seconds) {
    float s = meet, t = 0;
    const float ds = 0.25f;
    while (t < seconds && s > 0) {
        t += ds / speedAt(slow, flow, s);
        s -= ds;
    }
    return std::max(s, 0.0f);
}

struct Hazard {
    engine::Ref<engine::GameObject> obj; // a hazard the vehicle ran into is gone (the nurses)
    std::string name;
    std::vector<Vec3> path; // where it was seen over a whole cycle of its motion
    float meet = 0;         // m along the route where it comes closest
    float off = 1e9f;       // and how far off the route it is there
};

bool isHazard(const engine::GameObject& o) {
    for (const char* type : {"failScript", "WayPoints", "DestroyNursesOnCollision", "AltLevelCrash"})
        if (o.GetComponent(type)) return true;
    for (int i = 0; i < o.transform().childCount(); ++i)
        if (isHazard(o.transform().GetChild(i)->gameObject())) return true;
    return false;
}

bool under(const engine::GameObject& o, const engine::GameObject& root) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (t == &root.transform()) return true;
    return false;
}

/// Bottom and top (world y) and the top's centre of what the hazard shows: its renderers.
struct Extent {
    float bottom = 1e9f, top = -1e9f;
    Vec3 topPoint{0};
};
Extent extentOf(engine::GameObject& h) {
    Extent e;
    std::vector<engine::MeshRenderer*> rs;
    h.GetComponentsInChildren<engine::MeshRenderer>(rs, false);
    for (engine::MeshRenderer* r : rs) {
        const engine::Transform& t = r->transform();
        const float half = 0.5f * std::abs(t.lossyScale().y);
        e.bottom = std::min(e.bottom, t.position().y - half);
        if (t.position().y + half > e.top) {
            e.top = t.position().y + half;
            e.topPoint = t.position();
        }
    }
    return e;
}

/// Why `point` of hazard `h` (its parts offset by `shift`) is not seen from the camera, or "".
std::string unseen(engine::World& world, const engine::Camera& cam, engine::GameObject& h, const Vec3& shift,
                   const std::vector<engine::GameObject*>& exempt) {
    const Extent e = extentOf(h);
    const Vec3 target = e.topPoint + shift - Vec3(0, 0.15f, 0);
    const Vec3 eye = cam.transform().position();
    const glm::mat4 view = cam.viewMatrix();
    const glm::vec4 local = view * glm::vec4(target, 1);
    const float depth = -local.z;
    if (depth <= 0) return "behind the camera";
    const float tanV = std::tan(glm::radians(cam.fieldOfView) / 2);
    if (std::abs(local.y) > depth * tanV || std::abs(local.x) > depth * tanV * kAspect) return "off the screen";
    const float px = (e.top - e.bottom) / (2 * depth * tanV) * kViewHeightPx;
    if (px < kMinHeightPx) return "only " + std::to_string(int(px)) + " px tall";
    const Vec3 toTarget = target - eye;
    const float dist = glm::length(toTarget);
    engine::RaycastHit hit;
    auto* physics = world.service<engine::PhysicsWorld>();
    if (physics->Raycast(eye, toTarget / dist, hit, dist - 0.3f)) {
        engine::GameObject* by = hit.gameObject();
        bool own = under(*by, h);
        for (engine::GameObject* x : exempt) own = own || under(*by, *x);
        if (!own) return "hidden behind " + by->path();
    }
    return "";
}

class HazardSight : public ::testing::TestWithParam<Flow> {};

} // namespace

TEST_P(HazardSight, EveryHazardIsSeenThreeSecondsAhead) {
    const Flow& flow = GetParam();
    const bool primary = std::string(flow.name) == "primary";
    for (int chosen : flow.vehicles)
        for (int level = 1; level <= flow.levels; ++level) {
            SCOPED_TRACE("vehicle " + std::to_string(chosen) + ", level " + std::to_string(level));
            game::SessionOptions o = test::headlessOptions(flow.name);
            game::Session session(o);
            engine::World& world = session.world();
            LevelSelection::Levels = level;
            LevelSelections::CheckLevelStatus = level;
            Garage::CarStatus = chosen;
            session.store().SetInt("vehicles", chosen);
            world.loadScene(4);
            world.step(1 / 60.0f);
            const std::string lvl = "Levels/Level" + std::to_string(level) + "/";
            // Only the content: no traffic in the way, no stop or camera moment taking the view.
            world.findPath("Traffic")->SetActive(false);
            std::vector<Vec3> stops;
            for (const char* stop : {"DoctorsStop/PlusVolume", "PatientStop/PlusVolume"})
                if (engine::GameObject* p = world.findPath(lvl + stop)) stops.push_back(p->transform().position());
            for (const char* part : {"DoctorsStop", "PatientStop", "SlowMotionZone", "SlowMotionCam"})
                if (engine::GameObject* p = world.findPath(lvl + part)) p->SetActive(false);
            for (int i = 0; i < 30; ++i) world.step(1 / 30.0f); // past the opening camera
            if (primary) GameManager::startTimer = false;

            Route route;
            engine::GameObject* routeObj = world.findPath(lvl + (primary ? "Route/Drive" : "Route"));
            ASSERT_NE(routeObj, nullptr);
            for (int i = 0; i < routeObj->transform().childCount(); ++i)
                route.pts.push_back(routeObj->transform().GetChild(i)->position());
            route.build();
            std::vector<SlowPoint> slow{{0, 0}};
            for (const Vec3& stop : stops) slow.push_back({route.nearest(stop).first, 0});
            for (size_t i = 1; !primary && i + 1 < route.pts.size(); ++i)
                slow.push_back({route.at[i], flow.cornerSpeed});

            std::vector<Hazard> hazards;
            engine::GameObject* group = world.findPath(lvl + "Hazards");
            ASSERT_NE(group, nullptr);
            for (int i = 0; i < group->transform().childCount(); ++i) {
                engine::GameObject& h = group->transform().GetChild(i)->gameObject();
                if (h.activeInHierarchy() && isHazard(h)) hazards.push_back({&h, h.path(), {}, 0, 1e9f});
            }
            ASSERT_FALSE(hazards.empty());
            // A whole cycle of every mover: where each one goes.
            for (int i = 0; i < 30 * 30; ++i) {
                if (i % 6 == 0)
                    for (Hazard& h : hazards)
                        if (h.obj) h.path.push_back(h.obj->transform().position());
                world.step(1 / 30.0f);
            }

            engine::GameObject* vehicle = world.findPath(primary ? "Vehicles/Bus" + std::to_string(chosen)
                                                                 : "PlayerBus/Car" + std::to_string(chosen));
            ASSERT_TRUE(vehicle && vehicle->activeInHierarchy());
            engine::Rigidbody* body = vehicle->GetComponentInChildren<engine::Rigidbody>();
            engine::GameObject* mover = body ? &body->gameObject() : vehicle;
            if (body) body->setKinematic(true);

            // Where along the route each hazard comes closest; met in the order the route meets them.
            for (Hazard& h : hazards)
                for (const Vec3& p : h.path)
                    if (auto [s, d] = route.nearest(p); d < h.off) h.off = d, h.meet = s;
            std::sort(hazards.begin(), hazards.end(), [](const Hazard& a, const Hazard& b) { return a.meet < b.meet; });
            for (Hazard& h : hazards) {
                SCOPED_TRACE(h.name);
                ASSERT_TRUE(h.obj) << "run into on the way";
                if (h.off > 12) continue; // nowhere near the route: it cannot reach the vehicle
                const float meet = h.meet;
                const float sightAt = secondsBack(slow, flow, meet, kSightSeconds);
                // Drive up to the sight point at the usual speed, the chase camera following.
                const float dt = 1 / 60.0f;
                for (float s = secondsBack(slow, flow, sightAt, 2.5f); s < sightAt; s += speedAt(slow, flow, s) * dt) {
                    auto [p, dir] = route.pose(s);
                    mover->transform().setPosition(p + Vec3(0, 0.5f, 0));
                    mover->transform().setRotation(glm::quatLookAt(-dir, Vec3(0, 1, 0)));
                    const Vec3 at = h.obj->transform().position();
                    world.step(dt);
                    h.obj->transform().setPosition(at); // keep the mover where it was sampled
                }
                engine::Camera* cam = engine::Camera::main();
                ASSERT_NE(cam, nullptr);
                SCOPED_TRACE("camera " + cam->gameObject().path());
                const Vec3 now = h.obj->transform().position();
                for (const Vec3& p : h.path) {
                    const std::string why = unseen(world, *cam, *h.obj, p - now, {vehicle});
                    EXPECT_EQ(why, "") << "from " << sightAt << " m along the route, the hazard at (" << p.x << ", "
                                       << p.z << ") meets the route at " << meet << " m";
                    if (!why.empty()) break;
                }
            }

            // Coins keep clear of every hazard's path.
            if (engine::GameObject* coins = world.findPath(lvl + "Coins")) {
                for (int i = 0; i < coins->transform().childCount(); ++i) {
                    const Vec3 c = coins->transform().GetChild(i)->position();
                    const float s = route.nearest(c).first;
                    for (const Hazard& h : hazards) {
                        float lo = 1e9f, hi = -1e9f, off = 1e9f;
                        for (const Vec3& p : h.path) {
                            auto [hs, d] = route.nearest(p);
                            off = std::min(off, d);
                            if (d < 6) lo = std::min(lo, hs), hi = std::max(hi, hs);
                        }
                        if (off > 6) continue;
                        EXPECT_FALSE(s > lo - kCoinClearance && s < hi + kCoinClearance)
                            << coins->transform().GetChild(i)->gameObject().path() << " at z " << c.z << " leads into "
                            << h.name;
                    }
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(BothFlows, HazardSight, ::testing::ValuesIn(kFlows),
                         [](const auto& info) { return std::string(info.param.name); });
