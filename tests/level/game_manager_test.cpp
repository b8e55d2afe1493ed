// The level manager through the frame loop: level commands, countdown, start placement, the
// scheduled start-up calls, and the level numbers and vehicle choices a scene cannot serve.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "level_fixture.h"
#include "menus/LevelSelection.h"
#include "menus/LoadingScript.h"
#include "shared/progress_keys.h"

namespace {

using level_test::kLevel;
using level_test::kLoading;
using level_test::LevelFixture;
using level_test::RecordingAds;

// Wraps the shared level fixture for the cases that follow. The level choice, the countdown switch
// and the trigger counters are statics that outlive a scene load, so a test that depends on one of
// them has to set it first.
class GameManagerTest : public LevelFixture {
protected:
    /// Enters the level scene with `level` chosen and runs its first frame (a zero-length one, so
    /// the countdown shows its start value).
    GameManager& enterLevel(int level, int storedVehicle = 0) {
        // The first step after the load runs the manager's start, which reads the level and the
        // stored vehicle. Both must be set before that step, or the scene starts with the values
        // of the previous case.
        LevelSelection::Levels = level;
        // A previous round of the same test may have left the game paused. At scale 0 the new
        // level's countdown and scheduled calls would stand still.
        world.time().timeScale = 1;
        session.store().SetInt(keys::vehicles, storedVehicle);
        world.loadSceneNow(kLevel);
        world.step(0);
        return manager();
    }
    /// The scene's manager; a scene without one ends the test with a failure, not a crash.
    GameManager& manager() {
        // The reference returned from here belongs to the loaded scene and dies with it, so it has
        // to be fetched again after another load.
        GameManager* gm = obj("GameManager").GetComponent<GameManager>();
        if (!gm) throw std::runtime_error("the level scene holds no GameManager");
        return *gm;
    }
    std::string timerText() { return obj("Canvas/Timer").GetComponent<engine::Text>()->text; }
    int errorLines(const engine::LogCapture& log) { return log.errorCount(); }
    // Lists the names of the level roots that are switched on, in scene order. Comparing the whole
    // list with one name also proves that the other levels' content is off.
    std::vector<std::string> activeLevelContent() {
        std::vector<std::string> on;
        for (engine::Transform* c : obj("LevelContent").transform().children())
            if (c->gameObject().activeSelf()) on.push_back(c->gameObject().name());
        return on;
    }
};

// --- level commands -------------------------------------------------------------------------------------

struct CommandCase {
    const char* command;
    bool paused, completed, failed; // panels shown afterwards
    // Starting from 0.5 tells three outcomes apart: stopped (0), running again (1) and untouched
    // (0.5). "complete" is the one working command that leaves the scale alone.
    float timeScale;                // afterwards, from 0.5 before the command
    const char* ad;                 // the facade call, or null
    int leveltoLoad;                // handed to the loading screen; -1: the level stays
};

// command     paused completed failed scale  ad                   leveltoLoad
const CommandCase kCommands[] = {
    {"pause", true, false, false, 0, "PausePanelAds", -1},
    {"resume", false, false, false, 1, "RemoveAdmobNative", -1},
    {"fail", false, false, true, 0, "FailPanelAds", -1},
    {"complete", false, true, false, 0.5f, "CompletePanelAds", -1},
    {"restart", false, false, false, 1, "RemoveAdmobNative", kLevel},
    {"next", false, false, false, 1, "RemoveAdmobNative", 3},
    {"home", false, false, false, 1, "RemoveAdmobNative", 1},
    // Matched exactly and case-sensitively: anything else does nothing at all.
    {"Pause", false, false, false, 0.5f, nullptr, -1},
    {"pause ", false, false, false, 0.5f, nullptr, -1},
    {"FAIL", false, false, false, 0.5f, nullptr, -1},
    {"", false, false, false, 0.5f, nullptr, -1},
    {"quit", false, false, false, 0.5f, nullptr, -1},
};

// Each of the twelve commands runs once with the ad facade and once without, which makes 24 tests.
class LevelCommandTest : public GameManagerTest, public ::testing::WithParamInterface<std::tuple<CommandCase, bool>> {};

TEST_P(LevelCommandTest, ShowsItsPanelSetsTheTimeScaleAndHandsOffTheScene) {
    const auto [c, withAds] = GetParam();
    if (withAds) addAds();
    GameManager& gm = enterLevel(2);
    world.time().timeScale = 0.5f;
    // 99 is no command's target, so finding it afterwards proves that the command wrote no target
    // at all.
    LoadingScript::LeveltoLoad = 99;
    // The capture opens after the level has started, so only lines logged from the command onwards
    // count.
    engine::LogCapture log;

    // No frame runs between this call and the checks below, so panels, time scale and the load
    // request have to change within the call itself.
    gm.clickCall(c.command);

    EXPECT_EQ(active("Canvas/PausePanel"), c.paused);
    EXPECT_EQ(active("Canvas/CompletePanel"), c.completed);
    EXPECT_EQ(active("Canvas/FailPanel"), c.failed);
    EXPECT_EQ(timeScale(), c.timeScale);
    // The ad step comes before the scene change it precedes, and is skipped without a facade.
    std::vector<std::string> ads;
    if (withAds && c.ad) ads.push_back(c.ad);
    // The whole list is compared, so a second or an unexpected ad call fails the test as well as a
    // missing one.
    EXPECT_EQ(RecordingAds::calls, ads);
    EXPECT_EQ(errorLines(log), 0);
    if (c.leveltoLoad < 0) {
        EXPECT_EQ(LoadingScript::LeveltoLoad, 99);
        EXPECT_FALSE(world.sceneLoadPending());
    } else {
        EXPECT_EQ(LoadingScript::LeveltoLoad, c.leveltoLoad);
        // The command only requests the load; the next step carries it out. Without a pending
        // request that step would have nothing to show, so the test stops here.
        ASSERT_TRUE(world.sceneLoadPending());
        world.step(0.02f);
        EXPECT_EQ(world.activeSceneIndex(), kLoading);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, LevelCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::Bool()), [](const auto& info) {
                             // Test names have to be unique and made of letters, digits and
                             // underscores. The index keeps similar commands apart: "pause " at
                             // index 16 becomes "pause__16_noAds", and the empty command becomes
                             // "empty_20_noAds".
                             std::string name;
                             // The cast to unsigned char matters because isalnum is undefined for
                             // negative char values.
                             for (char ch : std::string(std::get<0>(info.param).command))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             if (name.empty()) name = "empty";
                             return name + "_" + std::to_string(info.index) +
                                    (std::get<1>(info.param) ? "_withAds" : "_noAds");
                         });

// A command neither closes the panel of an earlier one nor remembers having run: both panels stay
// up together, and the second "complete" calls its ad again.
TEST_F(GameManagerTest, CommandsHaveNoGuardBetweenStates) {
    addAds();
    GameManager& gm = enterLevel(1);
    gm.clickCall("complete");
    gm.clickCall("fail");
    gm.clickCall("complete");
    EXPECT_TRUE(active("Canvas/CompletePanel"));
    EXPECT_TRUE(active("Canvas/FailPanel"));
    EXPECT_EQ(RecordingAds::calls, (std::vector<std::string>{"CompletePanelAds", "FailPanelAds", "CompletePanelAds"}));
}

// Goes through the buttons' click handling instead of calling clickCall, so it covers the scene's
// wiring from button to command. Pause comes first because the Resume button sits inside the panel
// that pausing opens.
TEST_F(GameManagerTest, PanelButtonsReachTheCommands) {
    enterLevel(1);
    ASSERT_TRUE(engine::UiSystem::click(*obj("Canvas/PauseButton").GetComponent<engine::Button>()));
    EXPECT_TRUE(active("Canvas/PausePanel"));
    EXPECT_EQ(timeScale(), 0);
    ASSERT_TRUE(engine::UiSystem::click(*obj("Canvas/PausePanel/Resume").GetComponent<engine::Button>()));
    EXPECT_FALSE(active("Canvas/PausePanel"));
    EXPECT_EQ(timeScale(), 1);
}

struct LeaveCase {
    const char* command;
    int arrivesAt;
};

class LeaveLevelTest : public GameManagerTest, public ::testing::WithParamInterface<LeaveCase> {};

// From the pause panel, so the loading screen only leaves because the command put time back on.
TEST_P(LeaveLevelTest, GoesThroughTheLoadingScreenToItsTarget) {
    GameManager& gm = enterLevel(2);
    // This reference turns false once its manager is destroyed, which lets the restart case prove
    // that the old manager is gone and was not reused.
    engine::Ref<GameManager> first(gm);
    gm.clickCall("pause");
    // The counters get a value other than 0, so that the zeros checked after a restart can only
    // come from a reset.
    GameManager::triggerCounter = GameManager::dropTriggerCounter = GameManager::doctorsTriggerCounter = 2;
    gm.clickCall(GetParam().command);
    world.step(0.1f);
    ASSERT_EQ(world.activeSceneIndex(), kLoading);
    // Brackets the stay on the loading screen: still there after 5.8 s, gone after 6.2 s. The
    // margin on both sides absorbs the rounding of the 0.1 s frames.
    run(5.8f, 0.1f);
    EXPECT_EQ(world.activeSceneIndex(), kLoading);
    run(0.4f, 0.1f);
    EXPECT_EQ(world.activeSceneIndex(), GetParam().arrivesAt);
    if (GetParam().arrivesAt == kLevel) {
        // The same level again, with its counters started afresh and a new manager in charge.
        EXPECT_EQ(GameManager::triggerCounter, 0);
        EXPECT_EQ(GameManager::dropTriggerCounter, 0);
        EXPECT_EQ(GameManager::doctorsTriggerCounter, 0);
        EXPECT_FALSE(first);
        // Instance is dereferenced right below, so an empty one has to end the test here.
        ASSERT_TRUE(GameManager::Instance);
        EXPECT_EQ(GameManager::Instance->gameObject().name(), "GameManager");
        EXPECT_EQ(activeLevelContent(), std::vector<std::string>{"L2"});
    }
}

INSTANTIATE_TEST_SUITE_P(Leave, LeaveLevelTest,
                         ::testing::Values(LeaveCase{"restart", kLevel}, LeaveCase{"next", 3}, LeaveCase{"home", 1}),
                         [](const auto& info) { return std::string(info.param.command); });

// --- countdown -------------------------------------------------------------------------------------------

struct StartCase {
    int level;
    float countdown;
    const char* text;
    const char* start;
    int vehicle;
};

// The text is the countdown split into minutes and seconds: 550 s is 9 whole minutes (540 s) and
// 10 s, so "9:10".
TEST_F(GameManagerTest, EachLevelStartsItsCountdownContentAndVehicleAtItsStartPoint) {
    // level countdown text     start point  stored vehicle
    const StartCase cases[] = {
        {1, 400, "6:40", "Starts/S1", 0},  {2, 550, "9:10", "Starts/S2", 1},  {3, 600, "10:00", "Starts/S3", 0},
        {4, 750, "12:30", "Starts/S4", 1}, {5, 800, "13:20", "Starts/S5", 0},
    };
    const char* names[] = {"L1", "L2", "L3", "L4", "L5"};
    for (const StartCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The switch is static and may still be on from the previous case. Clearing it shows that
        // this level's start turns it on.
        GameManager::startTimer = false;
        GameManager& gm = enterLevel(c.level, c.vehicle);
        EXPECT_EQ(GameManager::Instance.get(), &gm);
        EXPECT_TRUE(GameManager::startTimer);
        EXPECT_TRUE(gm.tOnce);
        // Exact equality works because the first frame has zero length and takes nothing off the
        // countdown.
        EXPECT_EQ(gm.timer, c.countdown);
        EXPECT_EQ(timerText(), c.text);
        EXPECT_EQ(gm.sceneIndex, kLevel);
        EXPECT_EQ(activeLevelContent(), std::vector<std::string>{names[c.level - 1]});
        EXPECT_EQ(active("Canvas/StartIns"), c.level == 1);

        const std::string chosen = c.vehicle == 0 ? "Vehicles/Bus" : "Vehicles/Van";
        const std::string other = c.vehicle == 0 ? "Vehicles/Van" : "Vehicles/Bus";
        EXPECT_TRUE(active(chosen));
        EXPECT_FALSE(active(other));
        const engine::Transform& start = obj(c.start).transform();
        const engine::Transform& bus = obj(chosen).transform();
        EXPECT_LT(engine::math::distance(bus.position(), start.position()), 1e-4f);
        EXPECT_LT(engine::math::angle(bus.rotation(), start.rotation()), 0.01f);
        // Both vehicles stand at the origin in the scene, so a position still at zero means that
        // only the chosen one was placed.
        EXPECT_LT(engine::math::length(obj(other).transform().position()), 1e-6f); // not moved
    }
}

TEST_F(GameManagerTest, CountdownTextIsMinutesColonSecondsWithoutLeadingZeros) {
    GameManager& gm = enterLevel(3);
    // One frame leaves about 599.98 s, which has to read "9:59": fractions are cut off, not
    // rounded up to "10:00".
    world.step(1.0f / 60);
    EXPECT_EQ(timerText(), "9:59");

    // remainder  text
    const std::pair<float, const char*> cases[] = {
        {125.7f, "2:05"}, {400, "6:40"},  {60, "1:00"},  {59.99f, "0:59"},
        {0.5f, "0:00"},   {9.5f, "0:09"}, {367, "6:07"}, {6000.2f, "100:00"},
    };
    // Minutes are not padded, but seconds take two digits: 125.7 s is 2 minutes and 5.7 s, so
    // "2:05". Minutes also run on past the hour, so 6000.2 s reads "100:00".
    for (const auto& [remainder, text] : cases) {
        gm.timer = remainder;
        world.step(0); // a frame that takes no time refreshes the text from the remainder as it is
        EXPECT_EQ(timerText(), text) << remainder;
    }
}

TEST_F(GameManagerTest, PauseFreezesTheCountdownAndResumeGoesOn) {
    GameManager& gm = enterLevel(1);
    run(10);
    gm.clickCall("pause");
    const float atPause = gm.timer;
    const std::string shown = timerText();
    // Shows that the clock was running before the pause; otherwise an unchanged remainder
    // afterwards would prove nothing.
    EXPECT_LT(atPause, 400);
    run(5);
    gm.clickCall("resume");
    EXPECT_EQ(gm.timer, atPause);
    EXPECT_EQ(timerText(), shown);
    // A single step of a whole second takes exactly one second off, so the countdown does not cap
    // long frames.
    world.step(1);
    EXPECT_EQ(gm.timer, atPause - 1);
}

struct TimeoutCase {
    float remainder;
    // Needs at least one entry, because the last frame is taken with back() and is the one
    // expected to reach 0.
    std::vector<float> frames;
    const char* lastText; // shown by the frame that reaches 0, which also sends "fail"
};

TEST_F(GameManagerTest, TheFrameThatReachesZeroRefreshesTheTextThenFailsOncePerScene) {
    // 0.04f is exactly twice 0.02f as a float, so two frames land on 0 without rounding. In the
    // second case 0.25 minus 0.75 would leave -0.5.
    const TimeoutCase cases[] = {
        {0.04f, {0.02f, 0.02f}, "0:00"}, // lands on 0 exactly
        {0.25f, {0.75f}, "0:00"},        // overshoots: the clock stops at 0, never "-1:-1"
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.remainder);
        // The record of calls is static, and the counts below are meant per scene, so the first
        // case's time-out must not carry over.
        RecordingAds::calls.clear();
        addAds();
        GameManager& gm = enterLevel(1);
        // Set after the level has started, because the start writes the level's own countdown over
        // the remainder.
        gm.timer = c.remainder;
        // Runs every frame but the last; with a single frame it runs none. The panel must still be
        // closed at that point.
        for (size_t i = 0; i + 1 < c.frames.size(); ++i) world.step(c.frames[i]);
        EXPECT_FALSE(active("Canvas/FailPanel"));
        world.step(c.frames.back());
        EXPECT_EQ(timerText(), c.lastText);
        EXPECT_TRUE(active("Canvas/FailPanel"));
        EXPECT_EQ(timeScale(), 0);
        // tOnce is true from the start of a level and drops when the time-out is sent. It is what
        // keeps the frames after "resume" from failing the level again.
        EXPECT_FALSE(gm.tOnce);
        EXPECT_EQ(RecordingAds::count("FailPanelAds"), 1);

        // "resume" with the remainder at or below 0 does not send the time-out again.
        gm.clickCall("resume");
        run(2);
        EXPECT_EQ(RecordingAds::count("FailPanelAds"), 1);
        EXPECT_EQ(timeScale(), 1);
        EXPECT_EQ(timerText(), c.lastText);
    }
}

TEST_F(GameManagerTest, AStoppedCountdownNeitherRunsNorFails) {
    GameManager& gm = enterLevel(2);
    GameManager::startTimer = false; // what a won mission does
    // With the countdown running, 0.1 s would be used up within the next second and bring up the
    // fail panel.
    gm.timer = 0.1f;
    run(1);
    EXPECT_EQ(gm.timer, 0.1f);
    EXPECT_FALSE(active("Canvas/FailPanel"));
}

// --- scheduled start-up calls ----------------------------------------------------------------------------

TEST_F(GameManagerTest, BoardingCameraIsFoundAtThreeHundredthsAndSwitchedOffAtFiveHundredths) {
    LevelSelection::Levels = 1;
    world.loadSceneNow(kLevel); // load at clock 0
    GameManager& gm = manager();
    // Taken while the camera is still active and kept, so its state can be read after it has been
    // switched off.
    engine::Ref<engine::GameObject> camera(obj("BoardingCam"));

    // The steps add up to 0.025, 0.035, 0.045 and 0.055 s, one on each side of the calls at 0.03
    // and 0.05 s. Longer frames could run both calls in one step and hide their order.
    world.step(0.025f);
    EXPECT_FALSE(active("PlayerController"));
    EXPECT_FALSE(gm.cam);
    world.step(0.01f); // 0.035
    EXPECT_TRUE(active("PlayerController"));
    EXPECT_EQ(gm.cam.get(), camera.get());
    EXPECT_TRUE(camera->activeSelf());
    world.step(0.01f); // 0.045: still there for the mission stops that look it up
    EXPECT_TRUE(camera->activeSelf());
    world.step(0.01f); // 0.055
    EXPECT_FALSE(camera->activeSelf());
}

TEST_F(GameManagerTest, ASceneWithoutTheBoardingCameraSaysSoOnceAndRunsOn) {
    LevelSelection::Levels = 1;
    world.loadSceneNow(kLevel);
    // Has to happen between the load and the first step, so that the camera is already out of
    // reach when the lookup at 0.03 s runs.
    obj("BoardingCam").SetActive(false); // tag lookups see only active objects
    engine::LogCapture log;
    // Covers both the lookup and the switch-off at 0.05 s. One error line in total means that
    // switching off a camera that was not found adds no second message.
    run(0.1f, 0.01f);
    EXPECT_EQ(errorLines(log), 1);
    EXPECT_TRUE(active("PlayerController"));
    EXPECT_FALSE(manager().cam);
    world.step(1);
    // The expected remainder is 398.9 s. The tolerance is there because ten frames of 0.01 s add
    // up with rounding.
    EXPECT_NEAR(manager().timer, 400 - 0.1f - 1, 1e-3f); // the countdown goes on
}

TEST_F(GameManagerTest, StartInstructionOfLevelOneGoesAfterFiveSeconds) {
    enterLevel(1);
    run(4.9f, 0.1f);
    EXPECT_TRUE(active("Canvas/StartIns"));
    run(0.2f, 0.1f);
    EXPECT_FALSE(active("Canvas/StartIns"));
}

// --- what a scene cannot serve ---------------------------------------------------------------------------

TEST_F(GameManagerTest, ALevelNumberOutsideOneToFiveShowsNoContentAndKeepsTheLevelRunning) {
    for (int level : {0, 6, -1, 100}) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameManager::startTimer = false;
        // Opened before the level is entered, unlike in the command tests, because the error
        // expected here is logged during start-up.
        engine::LogCapture log;
        GameManager& gm = enterLevel(level);
        EXPECT_EQ(errorLines(log), 1);
        EXPECT_TRUE(activeLevelContent().empty());
        // No countdown and no placement; the stored vehicle is still switched on.
        EXPECT_FALSE(GameManager::startTimer);
        // 100 is what the remainder holds when no level has set its countdown.
        EXPECT_EQ(gm.timer, 100);
        EXPECT_TRUE(active("Vehicles/Bus"));
        EXPECT_LT(engine::math::length(obj("Vehicles/Bus").transform().position()), 1e-6f);
        EXPECT_FALSE(active("Canvas/StartIns"));
        run(1);
        EXPECT_FALSE(active("Canvas/FailPanel"));
        // The commands still work in a level without content. The pause leaves the time scale at
        // 0, which enterLevel puts back for the next number.
        gm.clickCall("pause");
        EXPECT_TRUE(active("Canvas/PausePanel"));
    }
}

TEST_F(GameManagerTest, ALevelNumberOutsideOneToFiveKeepsACountdownLeftRunning) {
    GameManager::startTimer = true; // left on by a level that was not won
    GameManager& gm = enterLevel(0);
    world.step(1);
    // Without a countdown of its own the level counts down from 100, so one second leaves 99 s,
    // which is 1 minute and 39 s.
    EXPECT_EQ(gm.timer, 99);
    EXPECT_EQ(timerText(), "1:39");
}

TEST_F(GameManagerTest, AStoredVehicleOutsideTheListPlacesNothingAndKeepsTheLevelRunning) {
    // The scene lists two vehicles, 0 and 1, so 2 is the first number past the end and -1 the
    // first before it.
    for (int stored : {2, -1, 7}) {
        SCOPED_TRACE("vehicle " + std::to_string(stored));
        engine::LogCapture log;
        GameManager& gm = enterLevel(3, stored);
        EXPECT_EQ(errorLines(log), 1);
        EXPECT_FALSE(active("Vehicles/Bus"));
        EXPECT_FALSE(active("Vehicles/Van"));
        // The stored number is kept as it is, neither clamped nor replaced by a default vehicle.
        EXPECT_EQ(gm.items, stored);
        EXPECT_EQ(timerText(), "10:00");
        EXPECT_EQ(activeLevelContent(), std::vector<std::string>{"L3"});
        world.step(1);
        EXPECT_EQ(gm.timer, 599);
    }
}

TEST_F(GameManagerTest, ALevelWithoutItsStartPointMovesNoVehicleAndKeepsTheLevelRunning) {
    LevelSelection::Levels = 5;
    world.loadSceneNow(kLevel);
    // Done before the first step, since start-up reads the list. Three entries cover levels 1 to
    // 3, while level 5 needs the fifth.
    manager().busTransforms.resize(3); // a scene set up with three start points only
    engine::LogCapture log;
    world.step(0);
    EXPECT_EQ(errorLines(log), 1);
    EXPECT_TRUE(active("Vehicles/Bus"));
    // The vehicle is switched on but stays at the origin: a missing start point skips only the
    // placement, while content and countdown start as usual.
    EXPECT_LT(engine::math::length(obj("Vehicles/Bus").transform().position()), 1e-6f);
    EXPECT_EQ(activeLevelContent(), std::vector<std::string>{"L5"});
    EXPECT_EQ(timerText(), "13:20");
    world.step(1);
    EXPECT_EQ(manager().timer, 799);
}

} // namespace
