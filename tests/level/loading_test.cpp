// The loading screens, the spinner and the keep-alive object, through the frame loop and real
// scene loads of a small build list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/content.h"
#include "level/AutoLoad.h"
#include "level_fixture.h"
#include "menus/LoadingScript.h"
#include "menus/Loadingscript_alt.h"

namespace {

using level_test::kLoading;
using level_test::kLoadingAlt;
using level_test::kMainMenu;
using level_test::LevelFixture;
using level_test::RecordingAds;

using LoadingTest = LevelFixture;

// Runs both loading screens, the spinner and the keep-alive object through real scene changes,
// checking when a load is requested and where it leads. A loading screen adds up scaled time and
// requests its target at six seconds; the following step carries the load out, so tests step once
// more before reading the active scene. The target is a static value left by whoever asked for the
// loading screen, which is why loops reset the statics before each case.
struct LeaveCase {
    float timeScale;
    int leveltoLoad; // 0: left at its default
    int expected;
    int framesOfHalfASecond; // real time until the load is requested
};

TEST_F(LoadingTest, LeavesAfterSixScaledSecondsToTheHandedOffScene) {
    // scale  handed off  loads  frames (0.5 s each)
    const LeaveCase cases[] = {
        {1, 0, kMainMenu, 12}, // first start of a run: the default opens the main menu
        {1, 3, 3, 12},
        {0.5f, 4, 4, 24}, // scaled time: twice the real time
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE("handed off " + std::to_string(c.leveltoLoad));
        // Puts the target back to its default. The first case relies on that default, and a value
        // from an earlier case would otherwise decide where it goes.
        engine::Registry::get().resetStatics();
        if (c.leveltoLoad) LoadingScript::LeveltoLoad = c.leveltoLoad;
        world.loadSceneNow(kLoading);
        world.time().timeScale = c.timeScale;
        // Stops one frame short of the limit. At scale 0.5 each frame adds 0.25 s, so 23 frames
        // give 5.75 and the 24th reaches exactly 6.
        for (int i = 0; i + 1 < c.framesOfHalfASecond; ++i) world.step(0.5f);
        EXPECT_FALSE(world.sceneLoadPending());
        world.step(0.5f);
        EXPECT_TRUE(world.sceneLoadPending());
        world.step(0.5f);
        EXPECT_EQ(world.activeSceneIndex(), c.expected);
    }
}

TEST_F(LoadingTest, NeverLeavesWhileTimeStandsStill) {
    addAds();
    world.loadSceneNow(kLoading);
    world.time().timeScale = 0;
    run(60, 0.5f);
    EXPECT_FALSE(world.sceneLoadPending());
    EXPECT_EQ(world.activeSceneIndex(), kLoading);
    const LoadingScript* loading = obj("Loading").GetComponent<LoadingScript>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->Timer, 0);
    // The native ad is asked for when the screen starts and needs no time to pass; the later ad
    // steps wait for the timer, which stays at 0.
    EXPECT_EQ(RecordingAds::calls, std::vector<std::string>{"ShowAdmobNative"});
}

TEST_F(LoadingTest, AsksForTheLoadingAdEveryFrameFromFiveSecondsThenRemovesTheNativeAdAndLoads) {
    addAds();
    world.loadSceneNow(kLoading);
    // 19 frames of 0.25 s, a step that float holds exactly, so later frames land right on 5 and 6
    // s.
    run(4.75f, 0.25f);
    EXPECT_EQ(RecordingAds::calls, std::vector<std::string>{"ShowAdmobNative"});
    run(1.25f, 0.25f); // frames at 5, 5.25, 5.5, 5.75 and 6 s
    EXPECT_EQ(RecordingAds::calls,
              (std::vector<std::string>{"ShowAdmobNative", "LoadingAds", "LoadingAds", "LoadingAds", "LoadingAds",
                                        "LoadingAds", "RemoveAdmobNative"}));
    EXPECT_TRUE(world.sceneLoadPending());
}

TEST_F(LoadingTest, AFrameCrossingFiveAndSixSecondsAsksForTheAdBeforeTheLoad) {
    addAds();
    world.loadSceneNow(kLoading);
    // Stops just below five seconds, so that the next frame jumps to 6.1 and passes both limits at
    // once.
    world.step(4.9f);
    world.step(1.2f);
    // Neither call saw a load already requested: both came first, in this order.
    EXPECT_EQ(RecordingAds::calls, (std::vector<std::string>{"ShowAdmobNative", "LoadingAds", "RemoveAdmobNative"}));
    EXPECT_TRUE(world.sceneLoadPending());
}

TEST_F(LoadingTest, LeavesWithoutAnAdFacade) {
    world.loadSceneNow(kLoading);
    // Twelve frames reach six seconds and request the load; the single step after them carries it
    // out.
    run(6, 0.5f);
    world.step(0.5f);
    EXPECT_EQ(world.activeSceneIndex(), kMainMenu);
}

TEST_F(LoadingTest, AlternateLoadingScreenPutsTimeAndSoundBackOnAndLoadsAfterSixSeconds) {
    for (int handedOff : {0, 3}) {
        SCOPED_TRACE("handed off " + std::to_string(handedOff));
        engine::Registry::get().resetStatics();
        RecordingAds::calls.clear();
        addAds();
        // The alternate screen has its own static target, separate from
        // LoadingScript::LeveltoLoad.
        if (handedOff) Loadingscript::leveltoload = handedOff;
        world.time().timeScale = 0; // left from a paused level
        // Any volume other than 1 would do; it makes the reset visible.
        engine::AudioListener::setVolume(0.25f);
        world.loadSceneNow(kLoadingAlt);
        world.step(0.5f); // start: scale 0 still, so no time passes in this frame
        EXPECT_EQ(timeScale(), 1);
        EXPECT_EQ(engine::AudioListener::getVolume(), 1);
        // The starting frame added no time, so these eleven frames reach only 5.5 s and the next
        // one completes the six.
        run(5.5f, 0.5f);
        EXPECT_FALSE(world.sceneLoadPending());
        world.step(0.5f);
        EXPECT_TRUE(world.sceneLoadPending());
        world.step(0.5f);
        EXPECT_EQ(world.activeSceneIndex(), handedOff ? handedOff : kMainMenu);
        // A facade is registered, so the empty list shows that this screen asks nothing of it.
        EXPECT_TRUE(RecordingAds::calls.empty());
    }
}

// The browser build starts on the loading screens' own data; the rest arrives while one shows.
struct DataCase {
    const char* what;
    int screen;
    float dataAt;  // s after the screen opened
    float leaveAt; // s: the load of the wanted scene is asked for
};

TEST_F(LoadingTest, LeavesAtSixSecondsOrOnceTheDataHasAllArrivedWhicheverIsLater) {
    struct NoSource {
        ~NoSource() { engine::Content::setSource(nullptr); }
    } reset;
    // screen                         data in at  leaves at
    const DataCase cases[] = {
        {"primary, data first", kLoading, 2.0f, 6.0f},
        {"primary, data late", kLoading, 9.3f, 9.3f},
        {"alternate, data at once", kLoadingAlt, 0.0f, 6.0f},
        {"alternate, data late", kLoadingAlt, 7.5f, 7.5f},
    };
    const float frames[] = {1.0f / 60, 1.0f / 30, 0.045f, 1.0f / 60, 0.011f}; // irregular, as a phone's
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Registry::get().resetStatics();
        float share = 0;
        engine::Content::setSource([&share] { return share; });
        world.loadSceneNow(c.screen);
        float t = 0;
        float askedAt = -1;
        for (int i = 0; t < 12 && askedAt < 0; ++i) {
            const float dt = frames[i % 5];
            if (t >= c.dataAt) share = 1;
            else share = 0.9f * t / c.dataAt; // on its way
            world.step(dt);
            t += dt;
            if (world.sceneLoadPending()) askedAt = t;
        }
        EXPECT_GE(askedAt, c.leaveAt - 1e-3f);
        EXPECT_LT(askedAt, c.leaveAt + 0.1f); // within a few frames of the later of the two
        world.step(1.0f / 60);
        EXPECT_EQ(world.activeSceneIndex(), kMainMenu);
    }
}

TEST_F(LoadingTest, SpinnerTurnsFiveDegreesAFrameWhateverTheFrameTime) {
    world.loadSceneNow(kLoading);
    for (float dt : {0.01f, 0.5f, 0.1f}) world.step(dt);
    const engine::Vec3 e = obj("Spinner").transform().localEulerAngles();
    // Three frames turn it by 15 degrees in the negative direction, which reads as 360 - 15 = 345.
    // The very different frame times do not matter.
    EXPECT_NEAR(e.z, 345, 1e-3f);
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.y, 0, 1e-3f);
}

TEST_F(LoadingTest, EnteringTheKeeperSceneTwiceLeavesExactlyOneKeptCopy) {
    world.loadSceneNow(kLoading);
    world.step(0.02f);
    engine::Ref<engine::GameObject> keeper(obj("Keeper"));
    ASSERT_TRUE(AutoLoad::Instance);
    EXPECT_EQ(&AutoLoad::Instance->gameObject(), keeper.get());

    world.loadSceneNow(kMainMenu);
    world.step(0.02f);
    EXPECT_TRUE(keeper);
    // Loading the scene again brings a second Keeper while the first is still alive, which is the
    // duplicate this test is about.
    world.loadSceneNow(kLoading);
    world.step(0.02f);
    world.loadSceneNow(kMainMenu);
    world.step(0.02f);

    int copies = 0;
    for (engine::GameObject* root : world.roots()) copies += root->name() == "Keeper";
    EXPECT_EQ(copies, 1);
    ASSERT_TRUE(keeper);
    EXPECT_TRUE(keeper->keptAcrossLoads());
    // The shared instance must still point to the first copy, not to the duplicate that was
    // removed.
    EXPECT_EQ(&AutoLoad::Instance->gameObject(), keeper.get());
}

} // namespace
