#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/replay.h"
#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/ui/button.h"
#include "game/session.h"
#include "level/AltLevelCrash.h"
#include "level/CompAndfail.h"
#include "level/FirstBusCollider.h"
#include "level/GameManager.h"
#include "level/GameManagers.h"
#include "level/SecondBusCollider.h"
#include "level/WayPoints.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "menus/progress_keys.h"
#include "vehicle/FlightController.h"
#include "vehicle/NewCarController.h"

namespace app {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

constexpr double kPi = 3.14159265358979323846;
double deg(double rad) { return rad * 180.0 / kPi; }

/// Angle a - b folded into -180..180 degrees.
double angleDiff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

/// Heading of a direction on the ground: 0 along +z, 90 along +x (degrees).
double headingOf(const Vec3& v) { return deg(std::atan2(v.x, v.z)); }

std::string fmt1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

GameManager* levelManager() { return GameManager::Instance.get(); }

/// The level content object of the running level: child L-1 of GameManager.Levels.
GameObject* levelContent(GameManager& gm, int level) {
    GameObject* root = gm.Levels.get();
    if (!root || level < 1) return nullptr;
    const auto& kids = root->transform().children();
    if (static_cast<size_t>(level) > kids.size()) return nullptr;
    return &kids[static_cast<size_t>(level - 1)]->gameObject();
}

GameObject* childPath(GameObject* from, std::string_view path) {
    if (!from) return nullptr;
    GameObject* at = from;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        GameObject* next = nullptr;
        for (engine::Transform* c : at->transform().children())
            if (c->gameObject().name() == name) {
                next = &c->gameObject();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

} // namespace

// --- Watcher ---------------------------------------------------------------------------------------

void Watcher::line(const std::string& text) { out_ << text << '\n' << std::flush; }

void Watcher::startLevel(engine::World&) {
    GameManager* gm = levelManager();
    manager_ = gm;
    bus_ = {};
    flight_ = {};
    rings_.clear();
    playing_ = true;
    ended_ = wonNow_ = flying_ = timerSeen_ = false;
    doctors_ = patient_ = hospital_ = false;
    ringsPassed_ = 0;
    level_ = LevelSelection::Levels;
    countdown_ = 0;
    // The ring gates of this level, in scene order; each one's ring goes away when it is flown.
    if (GameObject* content = gm ? levelContent(*gm, level_) : nullptr) {
        std::vector<FirstBusCollider*> first;
        content->GetComponentsInChildren(first, true);
        for (FirstBusCollider* g : first) rings_.push_back({g->FirstRing, false, false});
        std::vector<SecondBusCollider*> second;
        content->GetComponentsInChildren(second, true);
        for (SecondBusCollider* g : second) rings_.push_back({g->SecondRing, false, false});
    }
}

void Watcher::afterFrame(engine::World& world, engine::Store& store) {
    // The level manager of either flow; both are single components of their level scene, and a
    // find by type looks only at components of that type.
    if (levelManager()) {
        inGarage_ = false;
        primaryFrame(world, store);
        return;
    }
    if (GameManagers* am = world.findObjectOfType<GameManagers>()) {
        inGarage_ = false;
        alternateFrame(world, store, *am);
        return;
    }
    playing_ = false;
    if (world.findObjectOfType<Garage>()) garageFrame(store);
    else inGarage_ = false;
}

void Watcher::primaryFrame(engine::World& world, engine::Store& store) {
    GameManager* gm = levelManager();
    if (manager_.get() != gm) startLevel(world);
    if (!bus_) {
        bus_ = world.findWithTag("Player");
        if (GameObject* b = bus_.get()) flight_ = b->GetComponent<FlightController>();
    }
    if (!timerSeen_ && GameManager::startTimer) {
        timerSeen_ = true;
        countdown_ = gm->timer;
    }
    if (ended_) return;
    if (!doctors_ && GameManager::doctorsTriggerCounter >= 2) {
        doctors_ = true;
        line("stop: doctors");
    }
    if (!patient_ && GameManager::triggerCounter >= 2) {
        patient_ = true;
        line("stop: patient");
    }
    if (auto* f = flight_.get(); f && !flying_ && f->enabled()) {
        flying_ = true;
        line("takeoff");
    }
    for (RingWatch& r : rings_) {
        GameObject* ring = r.ring.get();
        if (!ring || r.passed) continue;
        if (ring->activeSelf()) r.seenActive = true;
        else if (r.seenActive) {
            r.passed = true;
            line("ring " + std::to_string(++ringsPassed_));
        }
    }
    if (!hospital_ && GameManager::dropTriggerCounter >= 2) {
        hospital_ = true;
        line("hospital");
    }
    const double used = countdown_ - std::max(0.0f, gm->timer);
    GameObject* done = gm->p_Completed.get();
    GameObject* failed = gm->p_Failed.get();
    if (done && done->activeInHierarchy()) {
        ended_ = wonNow_ = true;
        outcomes_.push_back({level_, true, used, countdown_});
        line("won level " + std::to_string(level_) + " in " + fmt1(used) +
             " s, coin=" + std::to_string(store.GetInt(keys::coin)) +
             ", unlockBoxSelect=" + std::to_string(store.GetInt(keys::unlockBoxSelect)));
    } else if (failed && failed->activeInHierarchy()) {
        ended_ = true;
        wonNow_ = false;
        outcomes_.push_back({level_, false, used, countdown_});
        line("lost level " + std::to_string(level_) + " after " + fmt1(used) + " s (countdown left " +
             fmt1(std::max(0.0f, gm->timer)) + " s)");
    }
}

// --- Watcher, alternate flow ---------------------------------------------------------------------

namespace {

/// Content of alternate level n (entry n-1 of GameManagers.Levels), or null.
GameObject* altLevelContent(GameManagers& am, int level) {
    if (level < 1 || static_cast<size_t>(level) > am.Levels.size()) return nullptr;
    return am.Levels[static_cast<size_t>(level - 1)].get();
}

/// The level's time: when its clock animation switches the time-up volume on (0: no clock).
double altLevelTime(GameObject& content) {
    auto* anim = content.GetComponent<engine::Animation>();
    const engine::AnimationClip* clip = anim ? anim->GetClip("Clock") : nullptr;
    if (!clip) return 0;
    for (const engine::AnimationTrack& t : clip->tracks)
        if (t.kind == engine::TrackKind::Active && t.path == "TimeUp")
            for (const engine::ActiveKey& k : t.activeKeys)
                if (k.active) return k.time;
    return 0;
}

/// The route markers P0..Pn of an alternate level, in order.
std::vector<Vec3> altRoute(GameObject& content) {
    std::vector<Vec3> pts;
    if (GameObject* route = childPath(&content, "Route"))
        for (engine::Transform* t : route->transform().children()) pts.push_back(t->position());
    return pts;
}

} // namespace

void Watcher::garageFrame(engine::Store& store) {
    if (!inGarage_) {
        inGarage_ = true;
        for (int car = 2; car <= Garage::kCarCount; ++car) owned_[car] = store.GetInt(keys::carOwned(car));
        return;
    }
    for (int car = 2; car <= Garage::kCarCount; ++car) {
        const int now = store.GetInt(keys::carOwned(car));
        if (now == 1 && owned_[car] != 1)
            line("garage: bought car " + std::to_string(car) + ", SCORE=" + std::to_string(store.GetInt(keys::SCORE)));
        owned_[car] = now;
    }
}

void Watcher::alternateFrame(engine::World& world, engine::Store& store, engine::Component& manager) {
    auto& am = static_cast<GameManagers&>(manager);
    const double now = world.time().time;
    if (manager_.get() != &manager) {
        manager_ = &manager;
        playing_ = true;
        ended_ = wonNow_ = false;
        level_ = LevelSelections::CheckLevelStatus;
        startTime_ = now;
        endTime_ = -1;
        countdown_ = 0;
        corners_.clear();
        cornersPassed_ = 0;
        if (GameObject* content = altLevelContent(am, level_)) {
            countdown_ = altLevelTime(*content);
            std::vector<Vec3> route = altRoute(*content);
            if (route.size() > 2) corners_.assign(route.begin() + 1, route.end() - 1);
        }
        bus_ = {};
        line("start level " + std::to_string(level_) + " with car " + std::to_string(Garage::CarStatus));
    }
    if (!bus_) bus_ = world.findWithTag("Player");
    if (ended_) return;
    if (GameObject* bus = bus_.get(); bus && cornersPassed_ < corners_.size()) {
        const Vec3 d = bus->transform().position() - corners_[cornersPassed_];
        if (std::hypot(d.x, d.z) < 10.0f) line("corner " + std::to_string(++cornersPassed_));
    }
    if (endTime_ < 0 && CompAndfail::CompCounter == 1) {
        endTime_ = now;
        line("finish");
    } else if (endTime_ < 0 && CompAndfail::FailCounter == 1) {
        endTime_ = now;
    }
    const double used = (endTime_ < 0 ? now : endTime_) - startTime_;
    GameObject* done = am.CompletePanel.get();
    GameObject* failed = am.FailPanel.get();
    if (done && done->activeInHierarchy()) {
        ended_ = wonNow_ = true;
        outcomes_.push_back({level_, true, used, countdown_});
        line("won level " + std::to_string(level_) + " in " + fmt1(used) + " s, SCORE=" +
             std::to_string(store.GetInt(keys::SCORE)) + ", level=" + std::to_string(store.GetInt(keys::level)));
    } else if (failed && failed->activeInHierarchy()) {
        ended_ = true;
        wonNow_ = false;
        outcomes_.push_back({level_, false, used, countdown_});
        line("lost level " + std::to_string(level_) + " after " + fmt1(used) + " s (countdown left " +
             fmt1(std::max(0.0, countdown_ - used)) + " s)");
    }
}

namespace {

// --- the bot ---------------------------------------------------------------------------------------

enum class Mistake { None, Hazard, Timeout };

/// One moving (or movable) thing near the roads the bus must not touch: AI cars, walkers, carts,
/// road works. Its velocity is measured from its positions, as a player judges it by eye.
struct Mover {
    Ref<GameObject> obj;
    Vec3 last{0};
    Vec3 vel{0};
    Vec3 lo{0}, hi{0}; ///< extent of the positions seen
    bool seen = false;
    bool reversesX = false, reversesZ = false; ///< seen turning back on that axis: walks to and fro
    int signX = 0, signZ = 0;                  ///< direction of the last move on that axis
    float halfWidth = 1.4f;
    bool walker = false; ///< moved by animation or a route (walkers, carts), not by physics
};

class Bot {
public:
    Bot(std::vector<int> levels, Mistake mistake, std::ostream& out, bool alternate, int car)
        : levels_(std::move(levels)), mistake_(mistake), out_(out), alternate_(alternate), car_(car) {
        if (alternate_) {
            // The garage cars: about 4.5 x 2 m.
            busHalfLength_ = 2.5f;
            busHalfWidth_ = 1.05f;
            // Their routes turn at right angles at junctions: turn in early, at corner speed.
            cruise_ = 15;
            turnIn_ = 7;
        }
    }

    bool finished() const { return finished_; }
    const std::string& failure() const { return failure_; }

    void sceneChanged(engine::World& world, PlayerHands& hands) {
        hands.releaseAll();
        buttons_.clear();
        std::vector<engine::Button*> all;
        for (GameObject* root : world.roots()) {
            all.clear();
            root->GetComponentsInChildren(all, true);
            for (engine::Button* b : all) buttons_.emplace_back(b);
        }
        sceneStart_ = world.time().unscaledTime;
        lastTap_ = -1;
        levelReady_ = false;
        waitingSince_ = -1;
    }

    void beforeFrame(engine::World& world, PlayerHands& hands, const Watcher& watcher) {
        if (finished_) return;
        const double now = world.time().unscaledTime;
        if (now - sceneStart_ > kSceneTimeout && !watcher.inLevel()) {
            fail("stuck in scene \"" + world.activeSceneName() + "\" for " + fmt1(now - sceneStart_) + " s");
            return;
        }
        if (watcher.inLevel()) {
            level(world, hands, watcher);
            return;
        }
        menus(world, hands);
    }

private:
    static constexpr double kSceneTimeout = 60; ///< s in one menu scene before the bot gives up
    static constexpr double kSettle = 0.6;      ///< s a screen is shown before the first tap
    static constexpr double kTapGap = 0.5;      ///< s between two taps
    static constexpr float kGoAccel = 1.25f;    ///< m/s² the bus gains when pulling away
    static constexpr float kBrakeDecel = 3.5f;  ///< m/s² the bus is assumed to lose on the brake
    static constexpr float kSideMargin = 0.5f;  ///< m kept clear beside the bus
    static constexpr float kEndMargin = 1.5f;   ///< m kept clear before and behind it
    static constexpr float kHorizon = 7.0f;     ///< s looked ahead
    static constexpr bool kGateRule = false;

    void fail(const std::string& why) {
        failure_ = why;
        finished_ = true;
        out_ << "autoplay: " << why << '\n' << std::flush;
    }

    int wantedLevel() const { return next_ < levels_.size() ? levels_[next_] : 0; }

    /// A button whose onClick calls `method` (with `arg`, when given).
    /// A button whose onClick calls `method` (with `arg`, when given); of several, the first a
    /// finger can tap now (two panels may carry buttons bound alike, one of them hidden).
    engine::Button* buttonFor(std::string_view method, std::optional<int> arg = std::nullopt) {
        engine::Button* first = nullptr;
        for (const Ref<engine::Button>& r : buttons_) {
            engine::Button* b = r.get();
            if (!b) continue;
            for (const engine::UiBinding& bind : b->onClick) {
                if (bind.method != method) continue;
                if (arg) {
                    const int* a = std::get_if<int>(&bind.arg);
                    if (!a || *a != *arg) continue;
                }
                if (tappable(b)) return b;
                if (!first) first = b;
            }
        }
        return first;
    }
    engine::Button* buttonFor(std::string_view method, std::string_view arg) {
        engine::Button* first = nullptr;
        for (const Ref<engine::Button>& r : buttons_) {
            engine::Button* b = r.get();
            if (!b) continue;
            for (const engine::UiBinding& bind : b->onClick) {
                const std::string* a = std::get_if<std::string>(&bind.arg);
                if (bind.method != method || !a || *a != arg) continue;
                if (tappable(b)) return b;
                if (!first) first = b;
            }
        }
        return first;
    }
    static bool tappable(const engine::Button* b) {
        return b && b->interactable && b->enabled() && b->gameObject().activeInHierarchy();
    }
    bool tapNow(engine::World& world) const {
        const double now = world.time().unscaledTime;
        return now - sceneStart_ >= kSettle && (lastTap_ < 0 || now - lastTap_ >= kTapGap);
    }
    bool tap(engine::World& world, PlayerHands& hands, engine::Button* b) {
        if (!tappable(b) || !tapNow(world)) return false;
        lastTap_ = world.time().unscaledTime;
        return hands.tap(*b);
    }
    /// Taps a level's button once it can be tapped; one still locked 2 s into the scene ends the
    /// run, naming the store key that unlocks levels in this flow.
    void chooseLevel(engine::World& world, PlayerHands& hands, engine::Button& b, int want, std::string_view key) {
        if (tappable(&b)) {
            tap(world, hands, &b);
        } else if (world.time().unscaledTime - sceneStart_ > 2 && b.gameObject().activeInHierarchy()) {
            fail("level " + std::to_string(want) + " is locked in this store (" + std::string(key) + "=" +
                 std::to_string(engine::Prefs::GetInt(key)) + ")");
        }
    }

    // --- menus ---------------------------------------------------------------------------------
    void menus(engine::World& world, PlayerHands& hands) {
        if (world.sceneLoadPending() || !tapNow(world)) return;
        const int want = wantedLevel();
        if (want == 0) {
            finished_ = true;
            return;
        }
        if (alternate_) {
            alternateMenus(world, hands, want);
            return;
        }
        // Level selection: the wanted level's button, once it is unlocked.
        if (engine::Button* b = buttonFor("OnLevelClicked", want)) {
            chooseLevel(world, hands, *b, want, keys::unlockBoxSelect);
            return;
        }
        // Vehicle selection: the vehicle shown (the first one is always owned).
        if (engine::Button* b = buttonFor("Select"); tappable(b)) {
            tap(world, hands, b);
            return;
        }
        if (engine::Button* b = buttonFor("Play"); tappable(b)) {
            tap(world, hands, b);
            return;
        }
        // Loading screens and anything else: wait.
    }

    // --- the alternate flow's menus --------------------------------------------------------------
    void alternateMenus(engine::World& world, PlayerHands& hands, int want) {
        // Level selection: the wanted level's career button (MyLevels takes the level - 1).
        if (engine::Button* b = buttonFor("MyLevels", want - 1)) {
            chooseLevel(world, hands, *b, want, keys::level);
            return;
        }
        // Garage: browse to the car, buy it when it is not owned, drive it.
        if (engine::Button* drive = buttonFor("next")) {
            // The garage shows its car from its first frame on.
            if (world.time().unscaledTime - sceneStart_ < kSettle + 0.2) return;
            const int shown = Garage::Carcounter + 1;
            if (shown < car_) {
                tap(world, hands, buttonFor("onswitchCarnextfunction"));
                return;
            }
            if (shown > car_) {
                tap(world, hands, buttonFor("onswitchCarbackfunction"));
                return;
            }
            if (tappable(drive)) {
                tap(world, hands, drive);
                return;
            }
            engine::Button* buy = buttonFor("Carbuy" + std::to_string(car_));
            if (tappable(buy)) {
                tap(world, hands, buy);
                return;
            }
            if (world.time().unscaledTime - sceneStart_ > 4)
                fail("car " + std::to_string(car_) +
                     " cannot be bought or driven (SCORE=" + std::to_string(engine::Prefs::GetInt(keys::SCORE)) + ")");
            return;
        }
        if (engine::Button* b = buttonFor("PlayButton"); tappable(b)) {
            tap(world, hands, b);
            return;
        }
        // The loading screen: wait.
    }

    /// The level is over: let go of everything and count a win once. True when the bot should
    /// go on to the next level (false when it lost, or every asked level is done).
    bool levelEnded(PlayerHands& hands, const Watcher& watcher) {
        hands.releaseAll();
        if (watcher.lost()) {
            fail("lost level " + std::to_string(watcher.level()));
            return false;
        }
        if (!countedWin_) {
            countedWin_ = true;
            ++next_;
        }
        if (wantedLevel() == 0) {
            finished_ = true;
            return false;
        }
        return true;
    }

    // --- an alternate level ------------------------------------------------------------------
    void alternateLevel(engine::World& world, PlayerHands& hands, const Watcher& watcher) {
        auto* am = world.findObjectOfType<GameManagers>();
        if (!am) return;
        if (watcher.won() || watcher.lost()) {
            // The complete panel's LEVELS button: back to the level selection.
            if (levelEnded(hands, watcher)) tap(world, hands, buttonFor("Next"));
            return;
        }
        countedWin_ = false;
        if (!levelReady_ && !prepareAlternateLevel(world, *am, watcher.level())) return;
        if (mistake_ == Mistake::Timeout) return; // stands still until the clock runs out
        GameObject* car = bus_.get();
        engine::Rigidbody* body = busRb_.get();
        if (!car || !body) return;
        observeMovers(world);
        if (CompAndfail::CompCounter == 1 || CompAndfail::FailCounter == 1) {
            // Over: the panel follows in 5 s. Stand.
            hands.hold("Gas", false);
            hands.hold("Left", false);
            hands.hold("Right", false);
            hands.hold("Brake", true);
            return;
        }
        drive(world, hands, *car, *body);
    }

    bool prepareAlternateLevel(engine::World& world, GameManagers& am, int levelNumber) {
        // The controls show 0.1 s after the start; a player drives from then on.
        GameObject* controls = am.PlayerControl.get();
        if (!controls || !controls->activeInHierarchy()) return false;
        GameObject* car = world.findWithTag("Player");
        if (!car) {
            fail("no car in level " + std::to_string(levelNumber) + " (garage car " +
                 std::to_string(Garage::CarStatus) + ")");
            return false;
        }
        bus_ = car;
        busRb_ = car->GetComponent<engine::Rigidbody>();
        carController_ = car->GetComponent<NewCarController>();
        GameObject* content = levelNumber >= 1 && static_cast<size_t>(levelNumber) <= am.Levels.size()
                                  ? am.Levels[static_cast<size_t>(levelNumber - 1)].get()
                                  : nullptr;
        if (!content) {
            fail("no content for level " + std::to_string(levelNumber));
            return false;
        }
        drive_.clear();
        flight_.clear();
        // Route/P0 is the start; P1.. the corners; the last the centre of the finish.
        if (GameObject* route = childPath(content, "Route")) {
            const auto& pts = route->transform().children();
            for (size_t i = 1; i < pts.size(); ++i) drive_.push_back(pts[i]->position());
        }
        if (drive_.empty())
            if (GameObject* z = childPath(content, "Finish/FinishZone")) drive_.push_back(z->transform().position());
        if (drive_.empty()) {
            fail("level " + std::to_string(levelNumber) + " has no route and no finish to drive to");
            return false;
        }
        if (mistake_ == Mistake::Hazard) {
            // Drive straight at the level's first hazard.
            std::vector<engine::Component*> crashes;
            if (const engine::TypeInfo* t = engine::Registry::typeOf<AltLevelCrash>())
                world.findComponentsOfType(*t, crashes);
            for (engine::Component* c : crashes)
                if (c->gameObject().activeInHierarchy() && c->gameObject().GetComponent<engine::Rigidbody>()) {
                    drive_.assign(1, c->transform().position());
                    break;
                }
        }
        return startDriving(world, *car);
    }

    // --- a level -------------------------------------------------------------------------------
    void level(engine::World& world, PlayerHands& hands, const Watcher& watcher) {
        if (alternate_) {
            alternateLevel(world, hands, watcher);
            return;
        }
        GameManager* gm = levelManager();
        if (!gm) return;
        if (watcher.won() || watcher.lost()) {
            if (levelEnded(hands, watcher)) tap(world, hands, buttonFor("clickCall", "next"));
            return;
        }
        countedWin_ = false;
        if (!levelReady_ && !prepareLevel(world, *gm, watcher.level())) return;
        if (mistake_ == Mistake::Timeout) return; // stands still until the countdown runs out
        GameObject* busObj = bus_.get();
        engine::Rigidbody* body = busRb_.get();
        if (!busObj || !body) return;
        observeMovers(world);
        if (body->isKinematic()) {
            // Held by a stop, a take-off or a ring shot: hands off until it lets go.
            hands.releaseAll();
            return;
        }
        FlightController* flight = busObj->GetComponent<FlightController>();
        if (flight && flight->enabled()) {
            fly(hands, *busObj);
            return;
        }
        // The fly button shows once the patient is aboard: take off.
        if (engine::Button* fly = flyButton_.get(); fly && tappable(fly)) {
            hands.releaseAll();
            tap(world, hands, fly);
            return;
        }
        drive(world, hands, *busObj, *body);
    }

    bool prepareLevel(engine::World& world, GameManager& gm, int levelNumber) {
        if (!GameManager::startTimer) return false;
        GameObject* bus = world.findWithTag("Player");
        if (!bus) return false;
        bus_ = bus;
        busRb_ = bus->GetComponent<engine::Rigidbody>();
        carController_ = bus->GetComponent<NewCarController>();
        GameObject* content = levelContent(gm, levelNumber);
        if (!content) {
            fail("no content for level " + std::to_string(levelNumber));
            return false;
        }
        flyButton_ = {};
        if (engine::Button* b = buttonFor("FlyButton")) flyButton_ = b;
        drive_.clear();
        flight_.clear();
        // The level's route: Route/Drive and Route/Flight hold the points, in order.
        if (GameObject* route = childPath(content, "Route")) {
            for (const char* part : {"Drive", "Flight"})
                if (GameObject* p = childPath(route, part))
                    for (engine::Transform* t : p->transform().children())
                        (part[0] == 'D' ? drive_ : flight_).push_back(t->position());
        }
        // Without route data: straight to the stops, then straight to the hospital.
        if (drive_.empty())
            for (const char* stop : {"DoctorsStop/PlusVolume", "PatientStop/PlusVolume"})
                if (GameObject* z = childPath(content, stop)) drive_.push_back(z->transform().position());
        if (flight_.empty())
            if (GameObject* z = childPath(content, "HospitalStop/Zone")) flight_.push_back(z->transform().position());
        if (drive_.empty() || flight_.empty()) {
            fail("level " + std::to_string(levelNumber) + " has no route and no stops to drive to");
            return false;
        }
        if (mistake_ == Mistake::Hazard) {
            // Drive straight at the first road works of the level.
            std::vector<engine::Component*> works;
            if (const engine::TypeInfo* t = engine::Registry::get().find("failScript"))
                world.findComponentsOfType(*t, works);
            for (engine::Component* c : works)
                if (c->gameObject().activeInHierarchy()) {
                    drive_.assign(1, c->transform().position());
                    break;
                }
        }
        return startDriving(world, *bus);
    }

    /// The route is known: note what moves on it and set off from where the vehicle stands.
    bool startDriving(engine::World& world, GameObject& vehicle) {
        collectMovers(world, vehicle);
        segStart_ = vehicle.transform().position();
        driveIndex_ = flightIndex_ = 0;
        driveDone_ = false;
        levelReady_ = true;
        return true;
    }

    void collectMovers(engine::World& world, GameObject& bus) {
        movers_.clear();
        std::vector<engine::Component*> found;
        auto add = [&](engine::Component* c) {
            GameObject& o = c->gameObject();
            for (engine::Transform* t = &o.transform(); t; t = t->parent())
                if (&t->gameObject() == &bus) return;
            for (const Mover& m : movers_)
                if (m.obj.get() == &o) return;
            // The alternate levels' bollards stand on the centre line, clear of the lane the
            // route keeps to: not movers to wait for.
            if (o.GetComponent<AltLevelCrash>()) return;
            Mover m;
            m.obj = &o;
            // Cars are longer than they are wide and may cross our way end-on; walkers and carts
            // are about a metre either side.
            auto* rb = dynamic_cast<engine::Rigidbody*>(c);
            m.walker = !(rb && !rb->isKinematic());
            m.halfWidth = m.walker ? 1.0f : 1.8f;
            movers_.push_back(m);
        };
        if (const engine::TypeInfo* t = engine::Registry::typeOf<engine::Rigidbody>()) {
            world.findComponentsOfType(*t, found);
            for (engine::Component* c : found) add(c);
        }
        if (const engine::TypeInfo* t = engine::Registry::typeOf<WayPoints>()) {
            world.findComponentsOfType(*t, found);
            for (engine::Component* c : found) add(c);
        }
    }

    void observeMovers(engine::World& world) {
        const float dt = world.time().deltaTime;
        for (Mover& m : movers_) {
            GameObject* o = m.obj.get();
            if (!o) continue;
            const Vec3 p = o->transform().position();
            if (!m.seen) {
                m.seen = true;
                m.last = m.lo = m.hi = p;
                continue;
            }
            if (dt > 0) {
                const Vec3 v = (p - m.last) / dt;
                // A turn back shows as a change of sign between two moving frames, however many
                // standing frames lie between them.
                if (std::abs(v.x) > 0.3f) {
                    if (m.signX != 0 && (v.x > 0 ? 1 : -1) != m.signX) m.reversesX = true;
                    m.signX = v.x > 0 ? 1 : -1;
                }
                if (std::abs(v.z) > 0.3f) {
                    if (m.signZ != 0 && (v.z > 0 ? 1 : -1) != m.signZ) m.reversesZ = true;
                    m.signZ = v.z > 0 ? 1 : -1;
                }
                m.vel = v;
            }
            m.last = p;
            m.lo = glm::min(m.lo, p);
            m.hi = glm::max(m.hi, p);
        }
    }

    /// Where a mover will be in `t` s: straight on, or, for one seen walking to and fro, bouncing
    /// between the ends it has been seen at.
    static Vec3 predict(const Mover& m, float t) {
        Vec3 p = m.last + m.vel * t;
        auto bounce = [](float x, float lo, float hi) {
            const float span = hi - lo;
            if (span < 0.5f) return x;
            float u = std::fmod(x - lo, 2 * span);
            if (u < 0) u += 2 * span;
            return lo + (u <= span ? u : 2 * span - u);
        };
        if (m.reversesX) p.x = bounce(p.x, m.lo.x, m.hi.x);
        if (m.reversesZ) p.z = bounce(p.z, m.lo.z, m.hi.z);
        return p;
    }

    /// The bus's way along the road if it now heads for speed `vc` (m/s): where its centre is
    /// after t s, measured along its heading.
    static float travel(float v0, float vc, float t) {
        const float a = vc >= v0 ? kGoAccel : -kBrakeDecel;
        const float tc = std::abs(vc - v0) / std::abs(a);
        if (t <= tc) return std::max(0.0f, v0 * t + 0.5f * a * t * t);
        return std::max(0.0f, v0 * tc + 0.5f * a * tc * tc + vc * (t - tc));
    }

    /// True when heading for speed `vc` keeps the bus clear of every mover for the next few
    /// seconds (their own paths predicted as seen).
    bool clearAt(const Vec3& pos, const Vec3& fwd, float v0, float vc) {
        const Vec3 right(fwd.z, 0, -fwd.x);
        for (const Mover& m : movers_) {
            GameObject* o = m.obj.get();
            if (!o || !o->activeInHierarchy() || !m.seen) continue;
            if (std::abs(m.last.y - pos.y) > 5) continue;
            const Vec3 d0 = m.last - pos;
            if (glm::dot(d0, d0) > 90.0f * 90.0f) continue;
            if (glm::dot(d0, fwd) < 0 && glm::dot(m.vel, fwd) >= 0) continue; // behind, following: its lookout
            const float width = busHalfWidth_ + m.halfWidth + kSideMargin;
            if (kGateRule && m.walker && (m.reversesX || m.reversesZ)) {
                // Something walking to and fro across the road: never stop inside its sweep. A
                // speed that takes the nose in must take the tail out again within the horizon.
                float g0 = 1e9f, g1 = -1e9f, s0 = 1e9f, s1 = -1e9f;
                for (int k = 0; k < 4; ++k) {
                    const Vec3 c((k & 1) ? m.hi.x : m.lo.x, 0, (k & 2) ? m.hi.z : m.lo.z);
                    const Vec3 d(c.x - pos.x, 0, c.z - pos.z);
                    g0 = std::min(g0, glm::dot(d, fwd));
                    g1 = std::max(g1, glm::dot(d, fwd));
                    s0 = std::min(s0, glm::dot(d, right));
                    s1 = std::max(s1, glm::dot(d, right));
                }
                g0 -= m.halfWidth + kEndMargin;
                g1 += m.halfWidth + kEndMargin;
                const bool crossesLane = s0 - width < 0 && s1 + width > 0;
                const float end = travel(v0, vc, kHorizon);
                if (crossesLane && busHalfLength_ < g0 && end + busHalfLength_ > g0 && end - busHalfLength_ < g1) {
                    blocker_ = o->path() + " (sweep " + fmt1(g0) + ".." + fmt1(g1) + ")";
                    return false;
                }
            }
            for (float t = 0; t <= kHorizon; t += 0.1f) {
                const Vec3 q = predict(m, t) - pos;
                if (std::abs(glm::dot(q, right)) > width) continue;
                const float along = glm::dot(q, fwd);
                const float s = travel(v0, vc, t);
                if (along < s - busHalfLength_ - m.halfWidth - kEndMargin ||
                    along > s + busHalfLength_ + m.halfWidth + kEndMargin)
                    continue;
                if (along < busHalfLength_ * 0.5f && t > 0) continue; // behind our nose: not ours to avoid
                blocker_ = o->path() + " t=" + fmt1(t) + " along=" + fmt1(along);
                return false;
            }
        }
        return true;
    }

    /// Nothing within 15 m behind the bus in its lane.
    bool clearBehind(const Vec3& pos, const Vec3& fwd) const {
        const Vec3 right(fwd.z, 0, -fwd.x);
        for (const Mover& m : movers_) {
            GameObject* o = m.obj.get();
            if (!o || !o->activeInHierarchy() || !m.seen) continue;
            const Vec3 d = m.last - pos;
            const float along = glm::dot(d, fwd);
            if (along < 0 && along > -15 - busHalfLength_ &&
                std::abs(glm::dot(d, right)) < busHalfWidth_ + m.halfWidth + 1 && std::abs(d.y) < 5)
                return false;
        }
        return true;
    }

    /// Speed the bus may head for now: the highest of a few that keeps it clear of everything
    /// that moves, 0 when none does. Also notes a car backing towards the bus in its lane.
    float safeSpeed(const Vec3& pos, const Vec3& fwd, float speed) {
        const Vec3 right(fwd.z, 0, -fwd.x);
        backOff_ = false;
        for (const Mover& m : movers_) {
            GameObject* o = m.obj.get();
            if (!o || !o->activeInHierarchy() || !m.seen) continue;
            const Vec3 d0 = m.last - pos;
            const float along = glm::dot(d0, fwd);
            if (glm::dot(m.vel, fwd) < -0.5f && along > 0 &&
                std::abs(glm::dot(d0, right)) < busHalfWidth_ + m.halfWidth + 0.5f &&
                along - busHalfLength_ - m.halfWidth < 9.0f && std::abs(d0.y) < 5)
                backOff_ = true;
        }
        blocker_.clear();
        float limit = cruise_;
        for (const Mover& m : movers_) {
            GameObject* o = m.obj.get();
            if (!o || !o->activeInHierarchy() || !m.seen) continue;
            if (std::abs(m.last.y - pos.y) > 5) continue;
            const Vec3 d0 = m.last - pos;
            if (glm::dot(d0, d0) > 90.0f * 90.0f) continue;
            const float moverAlong = glm::dot(m.vel, fwd);
            const float width = busHalfWidth_ + m.halfWidth + 0.9f;
            for (float t = 0; t <= 6.0f; t += 0.25f) {
                const Vec3 q = predict(m, t) - pos;
                const float along = glm::dot(q, fwd);
                const float side = glm::dot(q, right);
                if (std::abs(side) > width || along < busHalfLength_ - 1.0f) continue;
                // How far the bus gets by t if it pulls on from its speed towards the cruise speed;
                // it then covers reach-halfLength .. reach+halfLength: keep 3 m clear of that.
                const float reach = travel(speed, cruise_, t);
                if (along > busHalfLength_ + reach + 3.0f || along < reach - busHalfLength_ - 3.0f) continue;
                // In the way. Following something going our way: keep its pace, at a distance.
                // Otherwise: what still stops the bus short of it.
                float allowed;
                const float gap = along - busHalfLength_ - m.halfWidth - 3.0f;
                if (moverAlong > 2.0f && std::abs(glm::dot(d0, right)) < width) {
                    allowed = gap > 8 ? moverAlong + 0.2f * gap : (gap > 2 ? moverAlong * 0.6f : 0.0f);
                } else {
                    const float room = std::max(0.0f, gap - 1.5f);
                    allowed = room < 0.5f ? 0.0f : std::sqrt(2.0f * kBrakeDecel * room) * 0.8f;
                }
                if (allowed < limit) {
                    limit = allowed;
                    blocker_ = o->path() + " gap=" + fmt1(gap) + " t=" + fmt1(t);
                }
                break;
            }
        }
        return limit;
    }

    void drive(engine::World&, PlayerHands& hands, GameObject& bus, engine::Rigidbody& body) {
        const Vec3 pos = bus.transform().position();
        Vec3 fwd = bus.transform().forward();
        fwd.y = 0;
        if (glm::length(fwd) < 1e-3f) return;
        fwd = glm::normalize(fwd);
        const float speed = glm::dot(body.velocity(), fwd);

        // Advance along the route: a point is reached when the bus is beside or past it.
        while (driveIndex_ < drive_.size()) {
            const Vec3 a = driveIndex_ == 0 ? segStart_ : drive_[driveIndex_ - 1];
            Vec3 seg = drive_[driveIndex_] - a;
            seg.y = 0;
            const float len = glm::length(seg);
            const Vec3 rel = pos - a;
            const float early = driveIndex_ + 1 < drive_.size() ? std::max(1.0f, turnIn_) : 1.0f;
            if (len < 0.1f || glm::dot(Vec3(rel.x, 0, rel.z), seg / len) >= len - early) ++driveIndex_;
            else break;
        }
        if (driveIndex_ >= drive_.size()) {
            // End of the road: stand and wait (for the fly button, normally).
            driveDone_ = true;
            hands.hold("Gas", false);
            hands.hold("Left", false);
            hands.hold("Right", false);
            hands.hold("Brake", std::abs(speed) > 0.3f);
            return;
        }
        // Steering: pure pursuit of a point some way down the current leg.
        const Vec3 a = driveIndex_ == 0 ? segStart_ : drive_[driveIndex_ - 1];
        const Vec3 b = drive_[driveIndex_];
        Vec3 seg = b - a;
        seg.y = 0;
        const float len = std::max(0.1f, glm::length(seg));
        const Vec3 dir = seg / len;
        const float s = glm::dot(Vec3(pos.x - a.x, 0, pos.z - a.z), dir);
        const float look = 9.0f + 0.6f * std::max(0.0f, speed);
        const Vec3 aim = a + dir * std::min(len, s + look);
        const double err = angleDiff(headingOf(aim - pos), headingOf(fwd));
        const double wantSteer = std::clamp(err * 1.6, -20.0, 20.0);
        const double steer = carController_ ? carController_->WheelFL ? carController_->WheelFL->steerAngle : 0.0 : 0.0;
        hands.hold("Right", steer < wantSteer - 1.0);
        hands.hold("Left", steer > wantSteer + 1.0);

        // Speed: cruise, slow for the end of the road, and keep clear of everything that moves.
        const float remaining = (len - s) + routeLength(driveIndex_);
        float target = std::min(cruise_, 3.0f + 0.35f * remaining);
        if (turnIn_ > 0 && driveIndex_ + 1 < drive_.size()) {
            // A corner ahead: be down to the corner speed where the turn begins.
            constexpr float kCornerSpeed = 6, kCornerDecel = 2.5f;
            const float before = std::max(0.0f, len - s - turnIn_);
            target = std::min(target, std::sqrt(kCornerSpeed * kCornerSpeed + 2 * kCornerDecel * before));
        }
        if (std::abs(err) > 25) target = std::min(target, 5.0f);
        if (mistake_ != Mistake::Hazard) target = std::min(target, safeSpeed(pos, fwd, speed));
        if (trace_ && (traceFrame_++ % 30) == 0)
            std::cerr << "drive t=" << fmt1(engine::Time::time()) << " pos=" << fmt1(pos.x) << "," << fmt1(pos.y) << ","
                      << fmt1(pos.z) << " v=" << fmt1(speed) << " target=" << fmt1(target) << " err=" << fmt1(err)
                      << " steer=" << fmt1(steer) << " leg=" << driveIndex_ << " blocker=" << blocker_ << '\n';
        // Blocked for a while from a standstill (a cart sweeping to and fro leaves gaps too short
        // to pull away into): back up for a run-up, unless something is close behind.
        const double now = engine::Time::time();
        if (mistake_ != Mistake::Hazard && target < 0.5f && std::abs(speed) < 0.5f && !backOff_) {
            if (stuckSince_ < 0) stuckSince_ = now;
            if (now - stuckSince_ > 3 && runUpUntil_ < now && clearBehind(pos, fwd)) {
                runUpUntil_ = now + 3.5;
                stuckSince_ = -1;
            }
        } else if (target >= 0.5f) {
            stuckSince_ = -1;
        }
        if (runUpUntil_ > now && !clearBehind(pos, fwd)) runUpUntil_ = 0;
        if (runUpUntil_ > now && target < 0.5f) {
            hands.hold("Brake", false);
            hands.hold("Gas", false);
            hands.hold("Reverse", speed > -3.0f);
            return;
        }
        runUpUntil_ = 0;
        if (backOff_ && mistake_ != Mistake::Hazard) {
            hands.hold("Brake", false);
            hands.hold("Gas", false);
            hands.hold("Reverse", speed > -4.0f);
            return;
        }
        hands.hold("Reverse", false);
        const bool brake = target < 0.5f || speed > target + 2.5f;
        hands.hold("Brake", brake);
        hands.hold("Gas", !brake && speed < target - 0.3f);
    }

    float routeLength(size_t from) const {
        float l = 0;
        for (size_t i = from + 1; i < drive_.size(); ++i) {
            Vec3 d = drive_[i] - drive_[i - 1];
            d.y = 0;
            l += glm::length(d);
        }
        return l;
    }

    void fly(PlayerHands& hands, GameObject& bus) {
        const Vec3 pos = bus.transform().position();
        const Vec3 fwd = bus.transform().forward();
        // A point is passed once the bus is within a few metres across, or beyond it.
        while (flightIndex_ + 1 < flight_.size()) {
            Vec3 d = flight_[flightIndex_] - pos;
            const float across = std::hypot(d.x, d.z);
            Vec3 ahead = flight_[flightIndex_ + 1] - flight_[flightIndex_];
            if (across < 6.0f || glm::dot(Vec3(-d.x, 0, -d.z), Vec3(ahead.x, 0, ahead.z)) > 0) ++flightIndex_;
            else break;
        }
        const Vec3 target = flight_[std::min(flightIndex_, flight_.size() - 1)];
        const Vec3 to = target - pos;
        const float across = std::hypot(to.x, to.z);
        const double yawErr = angleDiff(headingOf(to), headingOf(fwd));
        const double pitch = deg(std::asin(std::clamp(fwd.y, -1.0f, 1.0f)));
        const double climb = std::clamp(deg(std::atan2(to.y, std::max(across, 1.0f))) * 1.5, -25.0, 25.0);
        const float stick = static_cast<float>(std::clamp((climb - pitch) / 4.0, -1.0, 1.0));
        hands.hold("Gas", false);
        hands.hold("Brake", false);
        hands.hold("Right", yawErr > 1.5);
        hands.hold("Left", yawErr < -1.5);
        hands.axis("Roll", "Vertical", stick);
        if (trace_ && (traceFrame_++ % 30) == 0)
            std::cerr << "fly t=" << fmt1(engine::Time::time()) << " pos=" << fmt1(pos.x) << "," << fmt1(pos.y) << ","
                      << fmt1(pos.z) << " yawErr=" << fmt1(yawErr) << " pitch=" << fmt1(pitch)
                      << " climb=" << fmt1(climb) << " point=" << flightIndex_ << '\n';
    }

    std::vector<int> levels_;
    size_t next_ = 0;
    Mistake mistake_;
    std::ostream& out_;
    bool alternate_ = false;
    int car_ = 1;                ///< alternate flow: the garage car to drive (1 to 6)
    float busHalfLength_ = 4.6f; ///< m
    float busHalfWidth_ = 1.35f; ///< m
    float cruise_ = 13;          ///< m/s on the streets
    /// m before a corner of the route at which the bot steers into the next leg (0: at the
    /// corner, as the bus's routes of the primary flow are laid out for).
    float turnIn_ = 0;
    bool finished_ = false;
    std::string failure_;
    bool countedWin_ = false;

    std::vector<Ref<engine::Button>> buttons_;
    double sceneStart_ = 0;
    double lastTap_ = -1;
    double waitingSince_ = -1;

    bool levelReady_ = false;
    Ref<GameObject> bus_;
    Ref<engine::Rigidbody> busRb_;
    Ref<NewCarController> carController_;
    Ref<engine::Button> flyButton_;
    std::vector<Vec3> drive_, flight_;
    Vec3 segStart_{0};
    size_t driveIndex_ = 0, flightIndex_ = 0;
    bool driveDone_ = false;
    std::vector<Mover> movers_;
    bool trace_ = std::getenv("SKYBUS_AUTOPLAY_TRACE") != nullptr;
    long traceFrame_ = 0;
    std::string blocker_;
    bool backOff_ = false;
    double stuckSince_ = -1;
    double runUpUntil_ = 0; ///< game time the bus has stood blocked since (-1: it has not)
};

int levelCount(const std::string& flow) {
    return flow == "alternate" ? LevelSelections::kLevelCount : LevelSelection::kLevelCount;
}

/// Info lines (the game's own chatter, many a frame) stay quiet; errors still reach stderr.
class QuietLog {
public:
    QuietLog() {
        engine::Debug::setStderr(false);
        const bool trace = std::getenv("SKYBUS_AUTOPLAY_TRACE") != nullptr;
        sink_ = engine::Debug::addSink([trace](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) std::cerr << "error: " << text << '\n';
            else if (trace && text != "Abc" && text != "Brake lagi") std::cerr << "log: " << text << '\n';
        });
    }
    ~QuietLog() {
        engine::Debug::removeSink(sink_);
        engine::Debug::setStderr(true);
    }

private:
    int sink_ = -1;
};

} // namespace

int runAutoplay(const Options& o) {
    if (!o.replay.empty()) return runReplay(o);
    QuietLog quiet;
    const int count = levelCount(o.flow);
    std::vector<int> levels;
    if (o.allLevels || !o.level) {
        for (int l = 1; l <= count; ++l) levels.push_back(l);
    } else if (*o.level >= 1 && *o.level <= count) {
        levels.push_back(*o.level);
    } else {
        std::cerr << "autoplay: --level must be 1 to " << count << " in the " << o.flow << " flow\n";
        return 2;
    }
    if (!o.allLevels && !o.level) levels.resize(1);
    Mistake mistake = Mistake::None;
    if (o.botMistake == "hazard") mistake = Mistake::Hazard;
    else if (o.botMistake == "timeout") mistake = Mistake::Timeout;

    game::SessionOptions so;
    so.flow = o.flow;
    // Without a save folder the bot plays on a fresh store in memory: it never touches the
    // player's own progress.
    if (o.dataDir.empty()) so.memoryStore = true;
    else so.dataDir = o.dataDir;
    try {
        game::Session session(so);
        engine::World& w = session.world();
        Recording rec;
        rec.flow = o.flow;
        rec.frameTime = o.frameTime;
        rec.store = progressSnapshot(session.store());
        std::cout << "autoplay: " << o.flow << " flow, level" << (levels.size() > 1 ? "s " : " ") << levels.front()
                  << (levels.size() > 1 ? " to " + std::to_string(levels.back()) : std::string())
                  << (o.flow == "alternate" ? ", car " + std::to_string(o.car) : std::string()) << ", "
                  << progressText(o.flow, session.store()) << '\n';
        session.start(0);
        PlayerHands hands(!o.record.empty());
        Watcher watcher(std::cout);
        Bot bot(levels, mistake, std::cout, o.flow == "alternate", o.car);
        bot.sceneChanged(w, hands);
        // Generous: the countdowns of every asked level, plus the menus and loading screens.
        const long maxFrames = static_cast<long>((levels.size() * 900.0 + 120.0) / o.frameTime);
        long frame = 0;
        for (; frame < maxFrames && !bot.finished() && !w.quitRequested(); ++frame) {
            hands.setFrame(frame);
            bot.beforeFrame(w, hands, watcher);
            if (bot.finished()) break;
            const bool loading = w.sceneLoadPending();
            w.step(o.frameTime);
            watcher.afterFrame(w, session.store());
            if (loading) bot.sceneChanged(w, hands);
        }
        const uint64_t hash = stateHash(w, session.store());
        if (!o.record.empty()) {
            rec.events = hands.events();
            rec.frames = frame;
            std::string error;
            if (!writeRecording(o.record, rec, error)) {
                std::cerr << "autoplay: " << error << '\n';
                return 2;
            }
        }
        int won = 0;
        double worst = 0;
        for (const Watcher::Outcome& oc : watcher.outcomes())
            if (oc.won) {
                ++won;
                if (oc.countdown > 0) worst = std::max(worst, oc.seconds / oc.countdown);
            }
        const bool allWon = won == static_cast<int>(levels.size()) && bot.failure().empty();
        std::cout << "state hash: " << hexHash(hash) << '\n';
        std::cout << "autoplay " << (allWon ? "passed" : "FAILED") << ": won " << won << " of " << levels.size()
                  << " levels, " << frame << " frames, " << fmt1(w.time().time)
                  << " s of game time, most of a countdown used " << static_cast<int>(std::lround(worst * 100)) << "%, "
                  << progressText(o.flow, session.store()) << '\n';
        if (frame >= maxFrames && !bot.finished()) std::cout << "autoplay: ran out of frames\n";
        return allWon ? 0 : 1;
    } catch (const engine::LoadError& e) {
        std::cerr << "autoplay: " << e.what() << '\n';
        return 2;
    }
}

} // namespace app
