/*
 * Looks up level content, routes, clocks and hazards by walking the scene by child name, component
 * type or list position. The lookups that can fail answer with null, an empty list, 0 or nullopt
 * instead of raising an error, so callers test the result. The route functions build on childPath
 * and prefer authored markers, falling back to the positions of the stops or the finish.
 */
#include "app/autoplay/world_reading.h"

#include <cmath>
#include <cstdio>

#include "engine/anim/animation.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "level/AltLevelCrash.h"
#include "level/GameManager.h"
#include "level/GameManagers.h"

namespace app::autoplay {

namespace {
constexpr double kPi = 3.14159265358979323846;
} // namespace

double deg(double rad) { return rad * 180.0 / kPi; }

double angleDiff(double a, double b) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 350 - 10
    // = 340 becomes -20, and 10 - 350 = -340 becomes 20. Exactly 180 and -180 both stay as they
    // are.
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// x goes first to atan2, which measures from +z towards +x rather than the usual way round; a
// direction along -x gives -90.
double headingOf(const Vec3& v) { return deg(std::atan2(v.x, v.z)); }

std::string fmt1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

GameManager* levelManager() { return GameManager::Instance.get(); }

GameObject* levelContent(GameManager& gm, int level) {
    GameObject* root = gm.Levels.get();
    if (!root || level < 1) return nullptr;
    const auto& kids = root->transform().children();
    // Levels count from 1 and children from 0: with 10 children, level 10 is the last and level 11
    // gives null.
    if (static_cast<size_t>(level) > kids.size()) return nullptr;
    return &kids[static_cast<size_t>(level - 1)]->gameObject();
}

GameObject* altLevelContent(GameManagers& am, int level) {
    if (level < 1 || static_cast<size_t>(level) > am.Levels.size()) return nullptr;
    return am.Levels[static_cast<size_t>(level - 1)].get();
}

GameObject* childPath(GameObject* from, std::string_view path) {
    if (!from) return nullptr;
    GameObject* at = from;
    // Each pass goes down one name: "Route/Flight" finds Route, then Flight inside it. An empty
    // path returns the starting object itself.
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        GameObject* next = nullptr;
        for (engine::Transform* c : at->transform().children())
            if (c->gameObject().name() == name) {
                next = &c->gameObject();
                // The first child of that name is taken and there is no going back, so a second
                // sibling with the same name is not searched even if only it holds the rest of the
                // path.
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

double altLevelTime(GameObject& content) {
    auto* anim = content.GetComponent<engine::Animation>();
    const engine::AnimationClip* clip = anim ? anim->GetClip("Clock") : nullptr;
    if (!clip) return 0;
    // The answer is the first key that switches TimeUp on, in stored order; with keys off at 0 and
    // on at 90 the level's time is 90. A matching track without such a key is passed over.
    for (const engine::AnimationTrack& t : clip->tracks)
        if (t.kind == engine::TrackKind::Active && t.path == "TimeUp")
            for (const engine::ActiveKey& k : t.activeKeys)
                if (k.active) return k.time;
    return 0;
}

std::vector<Vec3> altRoute(GameObject& content) {
    std::vector<Vec3> pts;
    // The order of the children is the order of the route; marker names are not read, so
    // reordering them in the scene changes the route.
    if (GameObject* route = childPath(&content, "Route"))
        for (engine::Transform* t : route->transform().children()) pts.push_back(t->position());
    return pts;
}

PrimaryRoute primaryRoute(GameObject& content) {
    PrimaryRoute r;
    if (GameObject* route = childPath(&content, "Route")) {
        if (GameObject* p = childPath(route, "Drive"))
            for (engine::Transform* t : p->transform().children()) r.drive.push_back(t->position());
        if (GameObject* p = childPath(route, "Flight"))
            for (engine::Transform* t : p->transform().children()) r.flight.push_back(t->position());
    }
    // Check mode (its content shown by the level manager) flies to the finish instead.
    if (GameObject* check = childPath(&content, "CheckMode"); check && check->activeSelf())
        if (GameObject* p = childPath(check, "Route/Flight")) {
            // Cleared only once the check-mode path is found, so without one the normal flight
            // stands. The drive part is kept in either case.
            r.flight.clear();
            for (engine::Transform* t : p->transform().children()) r.flight.push_back(t->position());
        }
    // The fallbacks come last and separately, so a level with drive markers but no flight markers
    // keeps its drive and flies straight to the hospital. A missing stop is skipped.
    if (r.drive.empty())
        for (const char* stop : {"DoctorsStop/PlusVolume", "PatientStop/PlusVolume"})
            if (GameObject* z = childPath(&content, stop)) r.drive.push_back(z->transform().position());
    if (r.flight.empty())
        if (GameObject* z = childPath(&content, "HospitalStop/Zone")) r.flight.push_back(z->transform().position());
    return r;
}

std::vector<Vec3> alternateDriveRoute(GameObject& content) {
    // Route/P0 is the start, where the car already stands.
    std::vector<Vec3> pts = altRoute(content);
    // Has to come before the empty test: a route with only P0 is then empty and falls back to the
    // finish zone.
    if (!pts.empty()) pts.erase(pts.begin());
    if (pts.empty())
        if (GameObject* z = childPath(&content, "Finish/FinishZone")) pts.push_back(z->transform().position());
    return pts;
}

std::optional<Vec3> firstRoadWorks(engine::World& world) {
    std::vector<engine::Component*> works;
    // The type is looked up by its registered name. If it is not registered the list stays empty
    // and the result is nullopt, the same as when no road works are active.
    if (const engine::TypeInfo* t = engine::Registry::get().find("failScript")) world.findComponentsOfType(*t, works);
    for (engine::Component* c : works)
        if (c->gameObject().activeInHierarchy()) return c->transform().position();
    return std::nullopt;
}

std::optional<Vec3> firstAltHazard(engine::World& world) {
    std::vector<engine::Component*> crashes;
    if (const engine::TypeInfo* t = engine::Registry::typeOf<AltLevelCrash>()) world.findComponentsOfType(*t, crashes);
    // Crash components on objects without a Rigidbody are skipped, as are those inactive in the
    // hierarchy.
    for (engine::Component* c : crashes)
        if (c->gameObject().activeInHierarchy() && c->gameObject().GetComponent<engine::Rigidbody>())
            return c->transform().position();
    return std::nullopt;
}

} // namespace app::autoplay
