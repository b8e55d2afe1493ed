#pragma once
// The milestone watcher: follows a session from outside, reading the world and the store after
// every frame, and prints one line per milestone of a level. The bot and replays share it, so a
// replay prints what the recorded run printed.

#include <iosfwd>
#include <string>
#include <vector>

#include "app/autoplay/record_watch.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/store/store.h"

namespace app {

/// Follows a session from outside and prints one line per milestone of a level. Primary flow:
///   stop: doctors / stop: patient / takeoff / ring N / hospital (check mode: finish) /
///   won level N in T s, coin=C, unlockBoxSelect=U[, unlockCheckSelect=K in check mode] /
///   lost level N after T s (countdown left S s)
/// T is the countdown time the level used. Alternate flow (its own keys):
///   garage: bought car K, SCORE=S / start level N with car K / corner N / finish /
///   won level N in T s, SCORE=S, level=L / lost level N after T s (countdown left S s)
/// T is the time from the level's start to its finish (or crash), against the level's clock.
/// Used by the bot and by replays alike, so a replay prints what the recorded run printed.
class Watcher {
public:
    struct Outcome {
        int level = 0;
        bool won = false;
        double seconds = 0;   ///< countdown seconds used
        double countdown = 0; ///< the level's countdown at its start
    };

    explicit Watcher(std::ostream& out) : out_(out), records_([this](const std::string& s) { line(s); }) {}

    /// Call after every frame.
    void afterFrame(engine::World& world, engine::Store& store);

    bool inLevel() const { return playing_; }
    int level() const { return level_; }
    /// The level shown its won / lost panel (until the next level starts).
    bool won() const { return ended_ && wonNow_; }
    bool lost() const { return ended_ && !wonNow_; }
    const std::vector<Outcome>& outcomes() const { return outcomes_; }

private:
    void startLevel(engine::World& world);
    void primaryFrame(engine::World& world, engine::Store& store);
    void alternateFrame(engine::World& world, engine::Store& store, engine::Component& manager);
    void garageFrame(engine::Store& store);
    void line(const std::string& text);

    std::ostream& out_;
    RecordWatch records_;
    engine::Ref<engine::Component> manager_; // the level manager being watched
    engine::Ref<engine::GameObject> bus_;
    engine::Ref<engine::Component> flight_;
    struct RingWatch {
        engine::Ref<engine::GameObject> ring;
        bool seenActive = false;
        bool passed = false;
    };
    std::vector<RingWatch> rings_;
    bool playing_ = false;
    bool ended_ = false;
    bool wonNow_ = false;
    bool flying_ = false;
    bool timerSeen_ = false;
    bool doctors_ = false, patient_ = false, hospital_ = false, finish_ = false;
    int ringsPassed_ = 0;
    int level_ = 0;
    double countdown_ = 0;
    std::vector<Outcome> outcomes_;
    // Alternate flow.
    double startTime_ = 0;              ///< game time of the level's first frame
    double endTime_ = -1;               ///< game time the finish (or a crash) was touched
    std::vector<engine::Vec3> corners_; ///< the route's corners, P1..Pn-1
    size_t cornersPassed_ = 0;
    bool inGarage_ = false;
    int owned_[7] = {}; ///< garage cars' owned flags as last seen
};

} // namespace app
