// Mode and level selection of both flows: which level buttons the stored counts unlock, the
// hand-off statics and scenes each button leads to, and the numbers that are ignored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"
#include "menu_fixture.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "menus/LoadingScript.h"
#include "menus/Loadingscript_alt.h"
#include "menus/ModeSelection.h"

namespace {

using namespace menus_test;

class LevelSelectionTest : public MenuFixture {
protected:
    /// Interactable flags of the level buttons under `parent`, L1..Ln.
    std::vector<bool> unlocked(const std::string& parent, int n) {
        std::vector<bool> flags;
        for (int i = 1; i <= n; ++i) flags.push_back(interactable(parent + "/L" + std::to_string(i)));
        return flags;
    }
    engine::Component& component(const std::string& path, const char* type) { return *obj(path).GetComponent(type); }
};

struct UnlockCase {
    int stored; // -1: key absent
    int buttonsUnlocked;
};

// --- primary level selection ---------------------------------------------------------------------------

TEST_F(LevelSelectionTest, StoredCountUnlocksThatManyButtonsAndNeverLocksOne) {
    // "unlockBoxSelect"  buttons pressable (L1 is pressable from the screen's set-up)
    const UnlockCase cases[] = {{-1, 1}, {0, 1}, {-3, 1}, {3, 3}, {5, 5}, {6, 5}, {1000, 5}};
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.stored);
        store.DeleteAll();
        RecordingAds::calls.clear();
        addAds();
        if (c.stored != -1) store.SetInt("unlockBoxSelect", c.stored);
        open(kLevelSelection);
        EXPECT_EQ(obj("Selection").GetComponent<LevelSelection>()->unlockLevels, c.stored == -1 ? 0 : c.stored);
        std::vector<bool> expected(5, false);
        for (int i = 0; i < c.buttonsUnlocked; ++i) expected[static_cast<size_t>(i)] = true;
        EXPECT_EQ(unlocked("Canvas/Levels", 5), expected);
        // The screen of the previous case took its box down as it went.
        ASSERT_FALSE(RecordingAds::calls.empty());
        EXPECT_EQ(RecordingAds::calls.back(), "ShowAdmobNative");
    }
}

TEST_F(LevelSelectionTest, ALevelButtonHandsTheLevelOverAndEntersThroughTheLoadingScreen) {
    addAds();
    store.SetInt("unlockBoxSelect", 3);
    open(kLevelSelection);
    EXPECT_FALSE(click("Canvas/Levels/L4")); // still locked
    EXPECT_FALSE(world.sceneLoadPending());
    ASSERT_TRUE(click("Canvas/Levels/L3"));
    EXPECT_EQ(LevelSelection::Levels, 3);
    EXPECT_EQ(LoadingScript::LeveltoLoad, kLevel);
    EXPECT_EQ(RecordingAds::calls, (std::vector<std::string>{"ShowAdmobNative", "RemoveAdmobNative"}));
    EXPECT_EQ(sceneAfterLoad(), kLoading);
    EXPECT_EQ(LevelSelection::Levels, 3); // kept across the load
}

TEST_F(LevelSelectionTest, LevelNumbersOutsideOneToFiveAreIgnored) {
    open(kLevelSelection);
    LevelSelection::Levels = 2;
    for (int level : {0, 6, -1, 100}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(engine::Registry::call(component("Selection", "LevelSelection"), "OnLevelClicked", level));
        EXPECT_EQ(LevelSelection::Levels, 2);
        EXPECT_FALSE(world.sceneLoadPending());
        EXPECT_EQ(LoadingScript::LeveltoLoad, 1);
    }
}

TEST_F(LevelSelectionTest, BackReturnsToTheVehicleSelection) {
    addAds();
    open(kLevelSelection);
    ASSERT_TRUE(click("Canvas/Back"));
    EXPECT_EQ(RecordingAds::calls, (std::vector<std::string>{"ShowAdmobNative", "RemoveAdmobNative"}));
    EXPECT_EQ(sceneAfterLoad(), kSecondScreen);
}

// --- primary mode selection ----------------------------------------------------------------------------

struct ModeCase {
    const char* button;
    bool box, check;
    int chosenBefore;      // LevelSelection.Levels when the button is pressed
    int unlockBoxSelect;   // -1: absent
    int unlockCheckSelect; // -1: absent
    int levelPlayed;
};

TEST_F(LevelSelectionTest, AModeButtonSetsOnlyItsFlagAndEntersALevelThatCanBePlayed) {
    // button            box    check  chosen  box  check  level played
    const ModeCase cases[] = {
        {"Canvas/Box", true, false, 0, -1, -1, 1},  // fresh install: the first level
        {"Canvas/Box", true, false, 0, 3, -1, 3},   // no level chosen in this run: the furthest unlocked
        {"Canvas/Box", true, false, 0, 6, -1, 5},   // all finished: the last level
        {"Canvas/Box", true, false, 2, 4, 5, 2},    // a level chosen earlier in the run plays again
        {"Canvas/Check", false, true, 0, 3, -1, 1}, // check mode has its own progress: fresh, level 1
        {"Canvas/Check", false, true, 2, 1, 4, 4},  // the furthest check level, whatever was chosen
        {"Canvas/Check", false, true, 5, 6, 6, 5},  // every check level finished: the last one
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " chosen " + std::to_string(c.chosenBefore));
        store.DeleteAll();
        addAds();
        if (c.unlockBoxSelect >= 0) store.SetInt("unlockBoxSelect", c.unlockBoxSelect);
        if (c.unlockCheckSelect >= 0) store.SetInt("unlockCheckSelect", c.unlockCheckSelect);
        // Flags left from an earlier visit are cleared when the screen starts.
        ModeSelection::boxSelect = ModeSelection::checkSelect = true;
        open(kLevelSelection);
        EXPECT_FALSE(ModeSelection::boxSelect);
        EXPECT_FALSE(ModeSelection::checkSelect);
        LevelSelection::Levels = c.chosenBefore;

        ASSERT_TRUE(click(c.button));
        EXPECT_EQ(ModeSelection::boxSelect, c.box);
        EXPECT_EQ(ModeSelection::checkSelect, c.check);
        EXPECT_EQ(LevelSelection::Levels, c.levelPlayed);
        RecordingAds::calls.clear();
        EXPECT_EQ(sceneAfterLoad(), kLevel); // directly, not through the loading screen
        // The screen's native box does not follow the player into the level.
        ASSERT_FALSE(RecordingAds::calls.empty());
        EXPECT_EQ(RecordingAds::calls.front(), "RemoveAdmobNative");
    }
}

TEST_F(LevelSelectionTest, ModeBackReturnsToTheVehicleSelection) {
    open(kLevelSelection);
    ASSERT_TRUE(click("Canvas/ModeBack"));
    EXPECT_EQ(sceneAfterLoad(), kSecondScreen);
    EXPECT_FALSE(ModeSelection::boxSelect || ModeSelection::checkSelect);
}

// --- alternate level selection -------------------------------------------------------------------------

TEST_F(LevelSelectionTest, CareerScreenTakesTheStoredLevelAndUnlocksThatManyButtons) {
    useAlternateFlow();
    // "level"  buttons pressable (L1 from set-up)
    const UnlockCase cases[] = {{-1, 1}, {4, 4}, {10, 10}, {11, 10}};
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.stored);
        store.DeleteAll();
        if (c.stored != -1) store.SetInt("level", c.stored);
        LevelSelections::CheckLevelStatus = 7; // left from an earlier level
        world.time().timeScale = 0;
        engine::AudioListener::setVolume(0);
        open(kLevelSelection);
        EXPECT_EQ(LevelSelections::CheckLevelStatus, c.stored == -1 ? 0 : c.stored);
        EXPECT_EQ(world.time().timeScale, 1);
        EXPECT_EQ(engine::AudioListener::getVolume(), 1);
        std::vector<bool> expected(10, false);
        for (int i = 0; i < c.buttonsUnlocked; ++i) expected[static_cast<size_t>(i)] = true;
        EXPECT_EQ(unlocked("Canvas/Career", 10), expected);
    }
}

TEST_F(LevelSelectionTest, CareerButtonRecordsTheLevelBeforeTheLoadingScreenArrives) {
    useAlternateFlow();
    store.SetInt("level", 10);
    open(kLevelSelection);
    ASSERT_TRUE(click("Canvas/Career/L10")); // MyLevels(9)
    EXPECT_EQ(LevelSelections::CheckLevelStatus, 10);
    EXPECT_EQ(Loadingscript::leveltoload, kLevel);
    EXPECT_TRUE(world.sceneLoadPending());
    EXPECT_EQ(store.GetInt("Level"), 10);
    EXPECT_EQ(sceneAfterLoad(), kLoading);
}

TEST_F(LevelSelectionTest, CareerIndicesOutsideZeroToNineAreIgnored) {
    useAlternateFlow();
    store.SetInt("level", 2);
    open(kLevelSelection);
    for (int index : {-1, 10, 42}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(engine::Registry::call(component("Selection", "LevelSelections"), "MyLevels", index));
        EXPECT_EQ(LevelSelections::CheckLevelStatus, 2);
        EXPECT_FALSE(store.HasKey("Level"));
        EXPECT_FALSE(world.sceneLoadPending());
    }
}

TEST_F(LevelSelectionTest, CareerNextPlaysTheStoredLevelDirectlyAndBackGoesToTheGarage) {
    useAlternateFlow();
    // "level" (-1: absent)  level played: a fresh install plays the first, a finished career the last
    const UnlockCase cases[] = {{4, 4}, {-1, 1}, {11, 10}};
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.stored);
        store.DeleteAll();
        if (c.stored != -1) store.SetInt("level", c.stored);
        open(kLevelSelection);
        ASSERT_TRUE(click("Canvas/Next"));
        EXPECT_EQ(Loadingscript::leveltoload, 0);
        world.step(0.02f);
        EXPECT_EQ(world.activeSceneName(), "scene1");
        EXPECT_EQ(LevelSelections::CheckLevelStatus, c.buttonsUnlocked); // the level played
    }

    open(kLevelSelection);
    ASSERT_TRUE(click("Canvas/Back"));
    EXPECT_EQ(Loadingscript::leveltoload, kSecondScreen);
    world.step(0.02f);
    EXPECT_EQ(world.activeSceneName(), "Loading");
}

TEST_F(LevelSelectionTest, CareerScreenOpensItsStorePages) {
    useAlternateFlow();
    open(kLevelSelection);
    ASSERT_TRUE(click("Canvas/ThisGame"));
    ASSERT_TRUE(click("Canvas/OtherGame"));
    EXPECT_EQ(openedUrls(),
              (std::vector<std::string>{"market://details?id=com.example.skybus", "https://example.com/other-game"}));
}

} // namespace
