/*
 * Runs the session as a state machine stepped once per frame. beforeFrame sends each frame either
 * to the menus or to the level code of the chosen flow, depending on whether the watcher reports a
 * level in progress. A level is first prepared (vehicle found, route handed to the driver), which
 * is retried each frame until levelReady_ is set, and then driven. A win advances next_, a failure
 * stores its reason, and both a failure and the end of the list set finished_, after which
 * beforeFrame does nothing. sceneChanged has to run after every scene load, because it clears
 * levelReady_.
 */
#include "app/autoplay/bot.h"

#include <cstdlib>
#include <ostream>

#include "app/autoplay/menus.h"
#include "app/autoplay/world_reading.h"
#include "level/CompAndfail.h"
#include "level/GameManager.h"
#include "level/GameManagers.h"
#include "level/RunRecorder.h"
#include "menus/Garage.h"
#include "vehicle/FlightController.h"

namespace app::autoplay {

// driver_ keeps a reference to trace_, so trace_ must stay declared before it in the class, and a
// copied Bot would still point at the first one's trace.
Bot::Bot(std::vector<int> levels, Mistake mistake, std::ostream& out, bool alternate, int car, bool checkMode)
    : levels_(std::move(levels)), mistake_(mistake), out_(out), alternate_(alternate), car_(car),
      checkMode_(checkMode), trace_{std::getenv("SKYBUS_AUTOPLAY_TRACE") != nullptr},
      driver_(DriverSettings::forFlow(alternate), trace_), pilot_(trace_) {
    // Only the hazard mistake turns the traffic check off; otherwise the driver would brake before
    // reaching what it is meant to hit.
    driver_.heedTraffic(mistake != Mistake::Hazard);
}

void Bot::fail(const std::string& why) {
    failure_ = why;
    finished_ = true;
    out_ << "autoplay: " << why << '\n' << std::flush;
}

void Bot::sceneChanged(engine::World& world, PlayerHands& hands) {
    hands.releaseAll();
    screen_.sceneShown(world);
    levelReady_ = false;
}

void Bot::beforeFrame(engine::World& world, PlayerHands& hands, const Watcher& watcher) {
    if (finished_) return;
    // The limit applies outside levels only, since a level may rightly last longer than a menu
    // scene.
    if (screen_.shownFor(world) > kSceneTimeout && !watcher.inLevel()) {
        fail("stuck in scene \"" + world.activeSceneName() + "\" for " + fmt1(screen_.shownFor(world)) + " s");
        return;
    }
    if (!watcher.inLevel()) menus(world, hands);
    else if (alternate_) alternateLevel(world, hands, watcher);
    else primaryLevel(world, hands, watcher);
}

void Bot::menus(engine::World& world, PlayerHands& hands) {
    if (world.sceneLoadPending() || !screen_.tapNow(world)) return;
    const int want = wantedLevel();
    // 0 marks the end of the list, so an empty list finishes at once without a failure, and a 0
    // among the levels would end the run there.
    if (want == 0) {
        finished_ = true;
        return;
    }
    const std::string why = alternate_ ? playAlternateMenus(world, hands, screen_, want, car_)
                                       : playPrimaryMenus(world, hands, screen_, want, car_, checkMode_);
    if (!why.empty()) fail(why);
}

bool Bot::levelEnded(PlayerHands& hands, const Watcher& watcher) {
    hands.releaseAll();
    // A loss counts as a failure even when the mistake was asked for.
    if (watcher.lost()) {
        fail("lost level " + std::to_string(watcher.level()));
        return false;
    }
    // This runs every frame while the panel shows, so the flag lets next_ advance once per win.
    // With levels {3, 5}, the first call moves next_ from 0 to 1 and later calls leave it, so 5 is
    // wanted next.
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

void Bot::takeVehicle(GameObject& vehicle) {
    vehicle_ = &vehicle;
    body_ = vehicle.GetComponent<engine::Rigidbody>();
    controller_ = vehicle.GetComponent<NewCarController>();
}

// --- the primary flow --------------------------------------------------------------------------------

void Bot::primaryLevel(engine::World& world, PlayerHands& hands, const Watcher& watcher) {
    GameManager* gm = levelManager();
    if (!gm) return;
    if (watcher.won() || watcher.lost()) {
        // A won level is watched a while on its panel (past the last ring shot's end), as a
        // player reads it: the bus must stay where it stopped.
        if (watcher.won()) {
            // Won at game time 100, the bot taps "next" from 116 on.
            if (wonAt_ < 0) wonAt_ = world.time().time;
            hands.releaseAll();
            if (world.time().time - wonAt_ < kWonPanelSeconds) return;
        }
        if (levelEnded(hands, watcher)) screen_.tap(world, hands, screen_.buttonFor("clickCall", std::string("next")));
        return;
    }
    countedWin_ = false;
    wonAt_ = -1;
    if (!levelReady_ && !preparePrimaryLevel(world, *gm, watcher.level())) return;
    if (mistake_ == Mistake::Timeout || dawdling(world, hands)) return;
    GameObject* bus = vehicle_.get();
    engine::Rigidbody* body = body_.get();
    if (!bus || !body) return;
    // Runs before the returns below, even while the bus is held or flying: a mover's velocity is
    // its shift since the last call divided by one frame's time. After ten skipped equal frames, 2
    // m/s would read as 22.
    driver_.observe(world);
    if (body->isKinematic()) {
        // Held by a stop, a take-off or a ring shot: hands off until it lets go.
        hands.releaseAll();
        return;
    }
    FlightController* flight = bus->GetComponent<FlightController>();
    if (flight && flight->enabled()) {
        pilot_.fly(hands, *bus);
        return;
    }
    // The fly button shows once the patient is aboard: take off.
    if (engine::Button* fly = flyButton_.get(); fly && Screen::tappable(fly)) {
        hands.releaseAll();
        screen_.tap(world, hands, fly);
        return;
    }
    driver_.drive(hands, *bus, *body, controller_.get());
}

bool Bot::preparePrimaryLevel(engine::World& world, GameManager& gm, int levelNumber) {
    // A plain false means "not yet" and is tried again next frame; only the paths through fail end
    // the run.
    if (!GameManager::startTimer) return false;
    GameObject* bus = world.findWithTag("Player");
    if (!bus) return false;
    takeVehicle(*bus);
    GameObject* content = levelContent(gm, levelNumber);
    if (!content) {
        fail("no content for level " + std::to_string(levelNumber));
        return false;
    }
    flyButton_ = screen_.buttonFor("FlyButton");
    PrimaryRoute route = primaryRoute(*content);
    if (route.drive.empty() || route.flight.empty()) {
        fail("level " + std::to_string(levelNumber) + " has no route and no stops to drive to");
        return false;
    }
    // The whole route becomes one point, the road works; if none are found, the normal route
    // stays.
    if (mistake_ == Mistake::Hazard)
        if (std::optional<Vec3> works = firstRoadWorks(world)) route.drive.assign(1, *works);
    driver_.start(world, *bus, std::move(route.drive));
    pilot_.start(std::move(route.flight));
    levelReady_ = true;
    return true;
}

// --- the alternate flow ------------------------------------------------------------------------------

bool Bot::dawdling(engine::World& world, PlayerHands& hands) const {
    const RunRecorder* rec = world.findObjectOfType<RunRecorder>();
    // With dawdle_ at 5, the brake is held at level time 4.9 and driving starts at 5.0. Without a
    // recorder there is no wait.
    if (dawdle_ <= 0 || !rec || rec->levelTime() >= dawdle_) return false;
    hands.hold("Brake", true);
    return true;
}

void Bot::alternateLevel(engine::World& world, PlayerHands& hands, const Watcher& watcher) {
    auto* am = world.findObjectOfType<GameManagers>();
    if (!am) return;
    if (watcher.won() || watcher.lost()) {
        // The complete panel's LEVELS button: back to the level selection.
        if (levelEnded(hands, watcher)) screen_.tap(world, hands, screen_.buttonFor("Next"));
        return;
    }
    countedWin_ = false;
    if (!levelReady_ && !prepareAlternateLevel(world, *am, watcher.level())) return;
    if (mistake_ == Mistake::Timeout || dawdling(world, hands)) return;
    GameObject* car = vehicle_.get();
    engine::Rigidbody* body = body_.get();
    if (!car || !body) return;
    driver_.observe(world);
    if (CompAndfail::CompCounter == 1 || CompAndfail::FailCounter == 1) {
        // Over: the panel follows in 5 s. Stand.
        hands.hold("Gas", false);
        hands.hold("Left", false);
        hands.hold("Right", false);
        hands.hold("Brake", true);
        return;
    }
    driver_.drive(hands, *car, *body, controller_.get());
}

bool Bot::prepareAlternateLevel(engine::World& world, GameManagers& am, int levelNumber) {
    // The controls show 0.1 s after the start; a player drives from then on.
    GameObject* controls = am.PlayerControl.get();
    // Waiting here comes before the car lookup, so a missing car is a real failure and not just an
    // early frame.
    if (!controls || !controls->activeInHierarchy()) return false;
    GameObject* car = world.findWithTag("Player");
    if (!car) {
        fail("no car in level " + std::to_string(levelNumber) + " (garage car " + std::to_string(Garage::CarStatus) +
             ")");
        return false;
    }
    takeVehicle(*car);
    GameObject* content = altLevelContent(am, levelNumber);
    if (!content) {
        fail("no content for level " + std::to_string(levelNumber));
        return false;
    }
    std::vector<Vec3> route = alternateDriveRoute(*content);
    if (route.empty()) {
        fail("level " + std::to_string(levelNumber) + " has no route and no finish to drive to");
        return false;
    }
    if (mistake_ == Mistake::Hazard)
        if (std::optional<Vec3> hazard = firstAltHazard(world)) route.assign(1, *hazard);
    driver_.start(world, *car, std::move(route));
    // This flow never calls the pilot's fly, so it gets an empty route.
    pilot_.start({});
    levelReady_ = true;
    return true;
}

} // namespace app::autoplay
