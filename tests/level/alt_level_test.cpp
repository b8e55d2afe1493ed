// The alternate flow's level manager (GameManagers) with its finish and crash, through real
// scene loads of a small alternate build list and, for the finish and the crash, real physics.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/physics/rigidbody.h"
#include "level/CompAndfail.h"
#include "level/GameManagers.h"
#include "level_fixture.h"
#include "menus/Garage.h"
#include "menus/LevelSelections.h"
#include "menus/Loadingscript_alt.h"
#include "shared/progress_keys.h"
#include "tests/common/test_context.h"

namespace {

enum AltScene { kLoading = 0, kMainMenu = 1, kLevelSelection = 3, kAltLevel = 4 };

engine::BuildList altBuildList() {
    return test::buildList("test-alternate", {{"Loading", "scenes/loading_alt.json"},
                                              {"Mainmenu", "scenes/screen.json"},
                                              {"Garage", "scenes/screen.json"},
                                              {"LevelSelections", "scenes/screen.json"},
                                              {"scene1", "scenes/alt_level.json"}});
}

class AltLevelTest : public level_test::LevelFixture {
protected:
    AltLevelTest() { world.setBuildList(altBuildList()); }

    /// Enters the level scene with garage car `car` and level `level` picked, and runs its start.
    void enter(int car, int level) {
        Garage::CarStatus = car;
        LevelSelections::CheckLevelStatus = level;
        world.loadSceneNow(kAltLevel);
        world.step(0.02f);
    }

    GameManagers& manager() { return *obj("GameManagers").GetComponent<GameManagers>(); }
    bool panel(const std::string& name) { return active("Canvas/" + name); }

    /// Runs frames of 0.02 s until `done` holds; false when `maxSeconds` passed first.
    bool runUntil(const std::function<bool()>& done, float maxSeconds) {
        for (float t = 0; t < maxSeconds; t += 0.02f) {
            if (done()) return true;
            world.step(0.02f);
        }
        return done();
    }

    int activeChildren(const std::string& path) {
        int n = 0;
        for (engine::Transform* c : obj(path).transform().children()) n += c->gameObject().activeSelf();
        return n;
    }
};

// --- start ----------------------------------------------------------------------------------------

struct StartCase {
    int car, level;
    const char* activeCar;   // nullptr: none
    const char* activeLevel; // nullptr: none
    engine::Vec3 busAt;
};

TEST_F(AltLevelTest, StartShowsThePickedCarAndLevelAndPlacesTheBus) {
    const engine::Vec3 sceneSpot{1, 2, 3};
    // car level  active car     active level  bus position
    const StartCase cases[] = {
        {2, 3, "Bus/Car2", "Levels/L3", {30, 0, 3}}, {1, 10, "Bus/Car1", "Levels/L10", {100, 0, 10}},
        {6, 1, "Bus/Car6", "Levels/L1", {10, 0, 1}}, // the garage's sixth car drives too
        {0, 0, nullptr, nullptr, sceneSpot},         // fresh install: "next level" before any level
        {7, 11, nullptr, nullptr, sceneSpot},        // after all ten levels
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE("car " + std::to_string(c.car) + ", level " + std::to_string(c.level));
        enter(c.car, c.level);
        EXPECT_EQ(activeChildren("Bus"), c.activeCar ? 1 : 0);
        if (c.activeCar) {
            EXPECT_TRUE(active(c.activeCar));
        }
        EXPECT_EQ(activeChildren("Levels"), c.activeLevel ? 1 : 0);
        if (c.activeLevel) {
            EXPECT_TRUE(active(c.activeLevel));
        }
        const engine::Transform& bus = obj("Bus").transform();
        EXPECT_NEAR(engine::math::distance(bus.position(), c.busAt), 0, 1e-4f);
        // The start point's rotation is not taken over.
        EXPECT_NEAR(bus.eulerAngles().y, 45, 1e-3f);
        EXPECT_FALSE(panel("CompletePanel"));
        EXPECT_FALSE(panel("FailPanel"));
        EXPECT_FALSE(panel("PausePanel"));
    }
}

TEST_F(AltLevelTest, ControlsAppearATenthOfASecondAfterStart) {
    engine::AudioListener::setVolume(0.25f);
    world.time().timeScale = 0; // a paused level left behind: start runs the new one
    enter(2, 3);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(panel("Controls"));
    run(0.06f);
    EXPECT_FALSE(panel("Controls"));
    run(0.06f);
    EXPECT_TRUE(panel("Controls"));
    EXPECT_EQ(engine::AudioListener::getVolume(), 0.25f); // start leaves the sound alone
}

// --- outcome --------------------------------------------------------------------------------------

struct OutcomeCase {
    int comp, fail;
    bool completes, fails;
};

TEST_F(AltLevelTest, ACounterAtOneShowsItsPanelFiveSecondsLaterAndCompletionWins) {
    // comp fail  complete panel  fail panel
    const OutcomeCase cases[] = {
        {1, 0, true, false},
        {0, 1, false, true},
        {1, 1, true, false},  // the same frame: completion wins
        {2, 0, false, false}, // only exactly 1 counts
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE("CompCounter " + std::to_string(c.comp) + ", FailCounter " + std::to_string(c.fail));
        enter(1, 2);
        CompAndfail::CompCounter = c.comp;
        CompAndfail::FailCounter = c.fail;
        run(4.9f);
        EXPECT_FALSE(panel("CompletePanel"));
        EXPECT_FALSE(panel("FailPanel"));
        run(0.2f);
        EXPECT_EQ(panel("CompletePanel"), c.completes);
        EXPECT_EQ(panel("FailPanel"), c.fails);
        EXPECT_EQ(manager().Compandfail, c.completes || c.fails);
    }
}

TEST_F(AltLevelTest, OnlyTheFirstOutcomeOfALevelIsShown) {
    enter(1, 2);
    CompAndfail::CompCounter = 1;
    run(1);
    CompAndfail::FailCounter = 1; // a crash after the finish
    run(10);
    EXPECT_TRUE(panel("CompletePanel"));
    EXPECT_FALSE(panel("FailPanel"));
}

TEST_F(AltLevelTest, TheOutcomeOfThePreviousLevelDoesNotEndTheNextOne) {
    enter(1, 2);
    CompAndfail::CompCounter = 1;
    run(6);
    ASSERT_TRUE(panel("CompletePanel"));
    manager().Next(); // through the loading screen and the level selection into level 3
    run(7);
    ASSERT_EQ(world.activeSceneIndex(), kLevelSelection);
    enter(1, 3);
    run(6);
    EXPECT_FALSE(panel("CompletePanel"));
    EXPECT_FALSE(panel("FailPanel"));
}

struct UnlockCase {
    int level;
    int stored; // 0: the key is absent
    int after;  // 0: still absent
};

TEST_F(AltLevelTest, CompletingTheHighestUnlockedLevelUnlocksTheNextAndMutes) {
    // level  "level" before  after
    const UnlockCase cases[] = {
        {3, 3, 4},    {2, 4, 4}, // an earlier level: no change
        {10, 10, 11}, {1, 0, 2}, // absent reads as 1
        {3, 0, 0},               // absent (1) is not 3: nothing written
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", stored " + std::to_string(c.stored));
        session.store().DeleteAll();
        if (c.stored) session.store().SetInt(keys::level, c.stored);
        engine::AudioListener::setVolume(1);
        enter(1, c.level);
        manager().Complete();
        EXPECT_TRUE(panel("CompletePanel"));
        EXPECT_EQ(engine::AudioListener::getVolume(), 0);
        EXPECT_EQ(session.store().HasKey(keys::level), c.after != 0);
        if (c.after) {
            EXPECT_EQ(session.store().GetInt(keys::level), c.after);
        }
    }
}

// --- buttons --------------------------------------------------------------------------------------

TEST_F(AltLevelTest, PauseTogglesTimeSoundAndPanel) {
    enter(1, 1);
    manager().Pause();
    EXPECT_TRUE(manager().ispause);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(panel("PausePanel"));
    EXPECT_EQ(engine::AudioListener::getVolume(), 0);
    manager().Pause();
    EXPECT_FALSE(manager().ispause);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(panel("PausePanel"));
    EXPECT_EQ(engine::AudioListener::getVolume(), 1);
}

TEST_F(AltLevelTest, APauseHoldsBackAScheduledOutcome) {
    enter(1, 1);
    CompAndfail::FailCounter = 1;
    run(1);
    manager().Pause();
    run(30);
    EXPECT_FALSE(panel("FailPanel"));
    manager().Pause();
    run(4.1f);
    EXPECT_TRUE(panel("FailPanel"));
}

TEST_F(AltLevelTest, RestartReloadsTheLevelDirectlyWithTheSoundBackOn) {
    enter(3, 5);
    manager().Pause();
    manager().Restart();
    world.step(0.02f);
    EXPECT_EQ(world.activeSceneIndex(), kAltLevel);
    EXPECT_EQ(world.activeSceneName(), "scene1");
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(engine::AudioListener::getVolume(), 1);
    EXPECT_FALSE(panel("PausePanel"));
    EXPECT_TRUE(active("Bus/Car3"));
    EXPECT_TRUE(active("Levels/L5"));
}

struct LeaveCase {
    const char* button;
    int target;
};

TEST_F(AltLevelTest, NextAndMainMenuGoThroughTheLoadingScreen) {
    const LeaveCase cases[] = {{"Next", kLevelSelection}, {"mainmenu", kMainMenu}};
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.button);
        enter(1, 1);
        manager().Complete(); // sound off; the loading screen turns it back on
        ASSERT_TRUE(engine::Registry::call(manager(), c.button));
        EXPECT_EQ(Loadingscript::leveltoload, c.target);
        world.step(0.02f);
        EXPECT_EQ(world.activeSceneIndex(), kLoading);
        EXPECT_EQ(engine::AudioListener::getVolume(), 1);
        run(6.1f);
        EXPECT_EQ(world.activeSceneIndex(), c.target);
    }
}

// --- finish and crash, through physics --------------------------------------------------------------

TEST_F(AltLevelTest, DrivingIntoTheFinishWinsTheLevel) {
    session.store().SetInt(keys::level, 3);
    enter(1, 3);
    auto* body = obj("Bus/Car1").GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    body->setVelocity({0, 0, 10}); // toward the finish, 20 m ahead
    ASSERT_TRUE(runUntil([] { return CompAndfail::CompCounter == 1; }, 3));
    EXPECT_EQ(CompAndfail::FailCounter, 0);
    body->setVelocity({0, 0, 0});
    EXPECT_TRUE(runUntil([&] { return panel("CompletePanel"); }, 5.1f));
    EXPECT_FALSE(panel("FailPanel"));
    EXPECT_EQ(session.store().GetInt(keys::level), 4);
}

TEST_F(AltLevelTest, CrashingIntoAWallLosesTheLevel) {
    enter(2, 3);
    auto* body = obj("Bus/Car2").GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    body->setVelocity({0, 0, -10}); // into the wall, 20 m behind
    ASSERT_TRUE(runUntil([] { return CompAndfail::FailCounter == 1; }, 3));
    EXPECT_EQ(CompAndfail::CompCounter, 0);
    EXPECT_TRUE(runUntil([&] { return panel("FailPanel"); }, 5.1f));
    EXPECT_FALSE(panel("CompletePanel"));
}

} // namespace
