/*
 * Turns the state of the running level into milestone lines and a list of outcomes, without
 * changing the game. Each frame is handed to the primary flow, the alternate flow or the garage,
 * depending on which manager or garage the world holds. Both level flows work alike: a manager
 * other than the remembered one resets the state, flags or counters let each milestone print once,
 * and the first won or lost panel ends the level. The record watcher runs after either flow, so
 * its lines follow the milestones of the same frame.
 */
#include "app/autoplay/watcher.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "app/autoplay/world_reading.h"
#include "engine/core/game_object.h"
#include "level/CompAndfail.h"
#include "level/FirstBusCollider.h"
#include "level/GameManager.h"
#include "level/GameManagers.h"
#include "level/SecondBusCollider.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "menus/ModeSelection.h"
#include "shared/progress_keys.h"
#include "vehicle/FlightController.h"

namespace app {

using autoplay::altLevelContent;
using autoplay::altLevelTime;
using autoplay::altRoute;
using autoplay::fmt1;
using autoplay::levelContent;
using autoplay::levelManager;
using engine::GameObject;
using engine::Vec3;

// Flushed on each line, so a reader of the stream sees a milestone as soon as it happens.
void Watcher::line(const std::string& text) { out_ << text << '\n' << std::flush; }

void Watcher::startLevel(engine::World&) {
    GameManager* gm = levelManager();
    // Remembering the manager is what stops the next frame from starting the level again. The
    // outcomes are not cleared here, since they gather over the whole session.
    manager_ = gm;
    bus_ = {};
    flight_ = {};
    rings_.clear();
    playing_ = true;
    ended_ = wonNow_ = flying_ = timerSeen_ = false;
    doctors_ = patient_ = hospital_ = finish_ = false;
    ringsPassed_ = 0;
    level_ = LevelSelection::Levels;
    countdown_ = 0;
    // The ring gates of this level, in scene order; each one's ring goes away when it is flown.
    if (GameObject* content = gm ? levelContent(*gm, level_) : nullptr) {
        // First gates are listed before second ones, but the printed ring number comes from the
        // order in which rings are passed, not from the place in this list.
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
        // Leaving the garage clears this, so the next visit takes a fresh snapshot of the owned
        // flags.
        inGarage_ = false;
        primaryFrame(world, store);
        records_.afterFrame(world); // after the won line
        return;
    }
    if (GameManagers* am = world.findObjectOfType<GameManagers>()) {
        inGarage_ = false;
        alternateFrame(world, store, *am);
        records_.afterFrame(world);
        return;
    }
    // Only the playing flag drops between levels; the last result stays readable until another
    // level starts.
    playing_ = false;
    if (world.findObjectOfType<Garage>()) garageFrame(store);
    else inGarage_ = false;
}

void Watcher::primaryFrame(engine::World& world, engine::Store& store) {
    GameManager* gm = levelManager();
    if (manager_.get() != gm) startLevel(world);
    // Looked up again on each frame until a vehicle is found, and again if the handle becomes
    // empty; the flight controller is taken from the same object.
    if (!bus_) {
        bus_ = world.findWithTag("Player");
        if (GameObject* b = bus_.get()) flight_ = b->GetComponent<FlightController>();
    }
    // The full countdown is read on the first frame it is seen running. The flag stays set
    // afterwards because a stopped timer looks the same before the start as after the finish, and
    // the finish check must tell them apart.
    if (!timerSeen_ && GameManager::startTimer) {
        timerSeen_ = true;
        countdown_ = gm->timer;
    }
    // From here on the level has its outcome; a panel that stays up would otherwise add another
    // one each frame.
    if (ended_) return;
    // Tested with at least 2 rather than exactly 2, so the stop is still noticed if the counter
    // has moved on between frames.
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
        // A ring counts as passed only when it goes from active to inactive. One that starts out
        // hidden is therefore not counted before it has been shown.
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
    // The finish trigger stops the countdown; nothing else does in check mode.
    if (!finish_ && ModeSelection::checkSelect && timerSeen_ && !GameManager::startTimer) {
        finish_ = true;
        line("finish");
    }
    // Countdown time, not game time: 120 s at the start with 45.5 s left gives 74.5 s used. A
    // timer that ran below zero counts as zero, so the time used never exceeds the countdown.
    const double used = countdown_ - std::max(0.0f, gm->timer);
    GameObject* done = gm->p_Completed.get();
    GameObject* failed = gm->p_Failed.get();
    if (done && done->activeInHierarchy()) {
        ended_ = wonNow_ = true;
        outcomes_.push_back({level_, true, used, countdown_});
        line("won level " + std::to_string(level_) + " in " + fmt1(used) +
             " s, coin=" + std::to_string(store.GetInt(keys::coin)) +
             ", unlockBoxSelect=" + std::to_string(store.GetInt(keys::unlockBoxSelect)) +
             (ModeSelection::checkSelect
                  ? ", unlockCheckSelect=" + std::to_string(store.GetInt(keys::unlockCheckSelect))
                  : std::string()));
    } else if (failed && failed->activeInHierarchy()) {
        ended_ = true;
        wonNow_ = false;
        outcomes_.push_back({level_, false, used, countdown_});
        line("lost level " + std::to_string(level_) + " after " + fmt1(used) + " s (countdown left " +
             fmt1(std::max(0.0f, gm->timer)) + " s)");
    }
}

// --- the alternate flow ----------------------------------------------------------------------------

void Watcher::garageFrame(engine::Store& store) {
    if (!inGarage_) {
        inGarage_ = true;
        // The first garage frame only records what is owned, so cars bought earlier are not
        // announced as new. The array is indexed by car number and has 7 entries, so the car count
        // must not exceed 6.
        for (int car = 2; car <= Garage::kCarCount; ++car) owned_[car] = store.GetInt(keys::carOwned(car));
        return;
    }
    for (int car = 2; car <= Garage::kCarCount; ++car) {
        const int now = store.GetInt(keys::carOwned(car));
        // Only a change to 1 since the last frame is a purchase.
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
            // The first and last points of the route are its ends, not corners: 5 points leave 3
            // corners. The size check also keeps the iterators valid for an empty route.
            if (route.size() > 2) corners_.assign(route.begin() + 1, route.end() - 1);
        }
        bus_ = {};
        line("start level " + std::to_string(level_) + " with car " + std::to_string(Garage::CarStatus));
    }
    if (!bus_) bus_ = world.findWithTag("Player");
    if (ended_) return;
    if (GameObject* bus = bus_.get(); bus && cornersPassed_ < corners_.size()) {
        const Vec3 d = bus->transform().position() - corners_[cornersPassed_];
        // Only the next corner in order is tested, by ground distance, so height does not matter.
        // Being 6 m off in x and 7 m in z is about 9.2 m and counts.
        if (std::hypot(d.x, d.z) < 10.0f) line("corner " + std::to_string(++cornersPassed_));
    }
    // The end time is taken once, at the finish or at a crash, because the panel may show later. A
    // crash prints nothing here; its line comes with the failed panel.
    if (endTime_ < 0 && CompAndfail::CompCounter == 1) {
        endTime_ = now;
        line("finish");
    } else if (endTime_ < 0 && CompAndfail::FailCounter == 1) {
        endTime_ = now;
    }
    // Starting at 5 s, finishing at 65 s and seeing the panel at 68 s gives 60 s, not 63. If no
    // end was noted, as when the panel comes without a finish or crash, the present time is used.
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
        // This flow has no timer to read, so the rest is worked out from the level's time and cut
        // off at zero: 90 s allowed and 95 s used prints 0.
        line("lost level " + std::to_string(level_) + " after " + fmt1(used) + " s (countdown left " +
             fmt1(std::max(0.0, countdown_ - used)) + " s)");
    }
}

} // namespace app
