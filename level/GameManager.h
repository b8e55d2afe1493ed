#pragma once
// The level manager of a gameplay scene of the primary flow. On load it resets the mission
// counters and reads the chosen vehicle; on start it shows the content of level
// LevelSelection::Levels (in check mode with the finish in place of the hospital drop-off), puts
// the vehicle on that level's start point and starts the countdown.
// clickCall runs the level commands of the panel buttons and of the mission components:
//
//   "pause"    time scale 0, pause panel shown, pause ad
//   "resume"   native ad removed, time scale 1, pause panel hidden
//   "fail"     time scale 0, level silenced, lost panel shown, lost-panel ad, pause button hidden
//   "complete" level silenced, won panel shown, won-panel ad (time scale unchanged), pause
//              button hidden (silenced: master volume 0; the panels' phrases and clicks ignore it)
//   "restart"  native ad removed, time scale 1, this scene again through the loading screen
//   "next"     ... the level selection (build index 3) through the loading screen
//   "home"     ... the main menu (build index 1) through the loading screen
//
// Any other string does nothing. There is no guard between states: every command runs whenever
// it arrives, so "fail" after "complete" shows both panels.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

class GameManager : public engine::Component {
public:
    engine::Ref<engine::GameObject> playerController; ///< activated 0.03 s after load
    engine::Ref<engine::GameObject> cam;              ///< boarding camera: found by tag "cam1" at 0.03 s, off at 0.05 s
    engine::Ref<engine::GameObject> p_Paused;
    engine::Ref<engine::GameObject> p_Completed;
    engine::Ref<engine::GameObject> p_Failed;
    /// The on-screen pause button (optional): hidden once a won or lost panel is up, so neither a
    /// tap nor the pause key can pause and resume a level that has ended back into play.
    engine::Ref<engine::GameObject> pauseButton;
    std::vector<engine::Ref<engine::GameObject>> vehicles; ///< index = stored vehicle choice (0 or 1)
    int items = 0;                                         ///< the chosen vehicle, read from the store on load
    int sceneIndex = 0;                                    ///< build index of this scene: what "restart" loads
    float timer = 100;                                     ///< s left on the countdown
    bool tOnce = false;                                    ///< the time-out "fail" has not been sent yet
    engine::Ref<engine::Text> timerText;
    std::vector<engine::Ref<engine::GameObject>> busTransforms; ///< element L-1: start of level L
    engine::Ref<engine::GameObject> Levels;                     ///< level content root: child L-1 holds level L
    engine::Ref<engine::GameObject> startIns;                   ///< start instruction, level 1
    engine::Ref<engine::GameObject> flyIns; ///< take-off instruction, level 1 (shown by the pick-up)
    engine::Ref<engine::GameObject> busIns; ///< back-to-driving instruction, level 1
    /// Element L-1: what check mode adds to level L (its finish); shown on start in check mode.
    std::vector<engine::Ref<engine::GameObject>> checkModeContent;
    /// Element L-1: level L's hospital drop-off; hidden on start in check mode, which ends at the
    /// finish instead.
    std::vector<engine::Ref<engine::GameObject>> dropOffContent;

    /// The manager of the running gameplay scene, set on start. Between the load and the start
    /// of a new gameplay scene it still names the previous one (which is then gone: empty).
    static inline engine::Ref<GameManager> Instance;
    // Mission counters: reset to 0 here on load, raised by one per entry of the vehicle into a
    // mission trigger. Each mission watcher acts when its counter is exactly 2.
    static inline int triggerCounter = 0;        ///< patient pick-up
    static inline int dropTriggerCounter = 0;    ///< hospital drop-off
    static inline int doctorsTriggerCounter = 0; ///< doctors' pick-up
    /// The countdown runs. Set on start for levels 1 to 5, cleared by the mission that wins.
    static inline bool startTimer = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void clickCall(const std::string& call);
    /// The countdown was started on start (levels 1 to 5): only such a level can be won.
    bool countdownStarted() const { return countdownStarted_; }
    void playerControllerOn(); ///< scheduled 0.03 s after load
    void camOff();             ///< scheduled 0.05 s after load
    void startInsFalse();      ///< scheduled 5 s after start

    static void reflect(engine::TypeBuilder<GameManager>& t);

private:
    void showLevelContent(int level);
    void showModeContent(int level);
    void activateChosenVehicle();
    void placeVehicle(int level);
    void leaveThroughLoading(int buildIndex);
    void silenceTheLevel();

    bool countdownStarted_ = false;
};
