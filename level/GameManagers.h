#pragma once
// The level manager of the alternate flow's level scene, which holds ten levels and the garage's
// cars. On start it activates the car picked in the garage (Garage::CarStatus) and the level
// picked in the level selection (LevelSelections::CheckLevelStatus), and moves PlayerBus to that
// level's start point; the on-screen controls follow 0.1 s later.
//
// The level ends through the outcome counters of CompAndfail: a counter at 1 schedules the
// complete (or fail) panel 5 s later, once per level; completion wins when both are 1 in the same
// frame. The counters are statics and outlive the scene, so start clears them: a level never
// inherits the outcome of the one played before it. The finish and the crash of a level raise
// them (AltLevelFinish, AltLevelCrash).
//
// Pause, Restart, Next and mainmenu are bound to the panels' buttons.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"

class GameManagers : public engine::Component {
public:
    engine::Ref<engine::GameObject> CompletePanel;
    engine::Ref<engine::GameObject> FailPanel;
    engine::Ref<engine::GameObject> PausePanel;
    /// Entry k-1: the vehicle of garage car k. Cars 1 to 5, and car 6 when the scene gives a
    /// sixth entry (the garage sells six cars).
    std::vector<engine::Ref<engine::GameObject>> Player;
    std::vector<engine::Ref<engine::GameObject>> Levels;        ///< entry n-1: content of level n
    std::vector<engine::Ref<engine::GameObject>> LevelPosition; ///< entry n-1: start of level n
    engine::Ref<engine::GameObject> PlayerBus;                  ///< moved to the start point (rotation kept)
    engine::Ref<engine::GameObject> PlayerControl;              ///< on-screen controls, shown 0.1 s after start
    bool ispause = false;
    bool Compandfail = false;                ///< an outcome panel has been scheduled
    std::vector<std::string> otherGamesUrls; ///< store pages of other games, by button index

    void Start() override;
    void Update() override;

    void PlayerControlEnable(); ///< scheduled 0.1 s after start
    /// Scheduled 5 s after CompAndfail::CompCounter reaches 1: complete panel, sound off, and
    /// the next level unlocked when this was the highest one.
    void Complete();
    void Fail();  ///< scheduled 5 s after CompAndfail::FailCounter reaches 1
    void Pause(); ///< toggles: time and sound stop and the pause panel shows, or all back
    /// Plays this level again (the scene reloads directly, with the sound back on).
    void Restart();
    void Next();                   ///< the level selection (build index 3), through the loading screen
    void mainmenu();               ///< the main menu (build index 1), through the loading screen
    void openOtherGame(int index); ///< opens entry `index` of otherGamesUrls

    static void reflect(engine::TypeBuilder<GameManagers>& t);

private:
    void activateCar(int car);
    void startLevel(int level);
    void leaveThroughLoading(int buildIndex);
};
