#pragma once
// The bot: one asked level after another, through the menus of its flow (menus.h), then at the
// wheel (driver.h) and, in the primary flow, at the stick (pilot.h), until every level is won or
// one is lost. The watcher tells it where the session is.

#include <iosfwd>
#include <string>
#include <vector>

#include "app/autoplay/driver.h"
#include "app/autoplay/pilot.h"
#include "app/autoplay/screen.h"
#include "app/autoplay/watcher.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/NewCarController.h"

class GameManager;
class GameManagers;

namespace app::autoplay {

/// A losing run on purpose (the tests of the lost panels).
enum class Mistake {
    None,
    Hazard,  ///< drives straight at the level's first hazard
    Timeout, ///< stands still until the clock runs out
};

class Bot {
public:
    Bot(std::vector<int> levels, Mistake mistake, std::ostream& out, bool alternate, int car, bool checkMode = false);

    /// Stands `seconds` of level time at each level's start before driving off (a slower win).
    void dawdle(double seconds) { dawdle_ = seconds; }
    bool finished() const { return finished_; }
    const std::string& failure() const { return failure_; }

    /// Call once at the start and after every frame that loaded a scene.
    void sceneChanged(engine::World& world, PlayerHands& hands);
    /// Call before every frame: this frame's taps and controls.
    void beforeFrame(engine::World& world, PlayerHands& hands, const Watcher& watcher);

private:
    static constexpr double kSceneTimeout = 60;    ///< s in one menu scene before the bot gives up
    static constexpr double kWonPanelSeconds = 16; ///< s a won primary level is watched before "next"

    void fail(const std::string& why);
    int wantedLevel() const { return next_ < levels_.size() ? levels_[next_] : 0; }
    void menus(engine::World& world, PlayerHands& hands);
    /// The level is over: let go of everything and count a win once. True when the bot should
    /// go on to the next level (false when it lost, or every asked level is done).
    bool levelEnded(PlayerHands& hands, const Watcher& watcher);

    void primaryLevel(engine::World& world, PlayerHands& hands, const Watcher& watcher);
    bool preparePrimaryLevel(engine::World& world, GameManager& gm, int levelNumber);
    void alternateLevel(engine::World& world, PlayerHands& hands, const Watcher& watcher);
    bool prepareAlternateLevel(engine::World& world, GameManagers& am, int levelNumber);
    /// The vehicle of the level is found: hold on to it and its body and controller.
    void takeVehicle(GameObject& vehicle);

    std::vector<int> levels_;
    size_t next_ = 0;
    Mistake mistake_;
    double dawdle_ = 0;
    bool dawdling(engine::World& world, PlayerHands& hands) const;
    std::ostream& out_;
    bool alternate_ = false;
    int car_ = 1;            ///< the vehicle to drive: primary bus 1 or 2, alternate garage car 1 to 6
    bool checkMode_ = false; ///< primary levels entered in check mode
    bool finished_ = false;
    std::string failure_;
    bool countedWin_ = false;
    double wonAt_ = -1; ///< game time the won panel was first seen (-1: not won)

    Screen screen_;
    Trace trace_;
    Driver driver_;
    Pilot pilot_;

    bool levelReady_ = false;
    engine::Ref<GameObject> vehicle_;
    engine::Ref<engine::Rigidbody> body_;
    engine::Ref<NewCarController> controller_;
    engine::Ref<engine::Button> flyButton_;
};

} // namespace app::autoplay
