// Both main menus and the music keeper, through button taps and real scene loads: the primary
// menu's mute that outlives its screen, the alternate menu's remembered sound choice, the one
// music source across screens, quitting and the outside pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "menu_fixture.h"
#include "menus/LoadingScript.h"
#include "menus/Loadingscript_alt.h"
#include "menus/MainMenu.h"
#include "menus/Mainmenu_alt.h"
#include "menus/SwitchWarScene.h"

namespace {

using namespace menus_test;

class MainMenuTest : public MenuFixture {
protected:
    /// Every live object tagged "music" (active ones, as the keeper counts them).
    std::vector<engine::GameObject*> musicObjects() {
        std::vector<engine::GameObject*> found;
        world.findAllWithTag("music", found);
        return found;
    }
    engine::AudioSource& music() {
        auto found = musicObjects();
        if (found.empty()) {
            ADD_FAILURE() << "no music object";
            return *world.createObject("no music").AddComponent<engine::AudioSource>();
        }
        return *found.front()->GetComponent<engine::AudioSource>();
    }
    /// Sounds playing the menu music, whichever source plays them.
    int musicVoices() {
        int n = 0;
        for (const auto& v : engine::AudioSystem::get()->voices()) n += v.clip && v.clip->name() == "menu_music";
        return n;
    }
    Mainmenu& altMenu() { return *obj("Menu").GetComponent<Mainmenu>(); }
};

// --- primary menu -----------------------------------------------------------------------------------

TEST_F(MainMenuTest, MuteOutlivesTheMenuAndIsShownAgainOnReturn) {
    open(kMainMenu);
    EXPECT_TRUE(active("Canvas/Unmuted"));
    EXPECT_FALSE(active("Canvas/Muted"));
    EXPECT_TRUE(music().isPlaying());

    ASSERT_TRUE(click("Canvas/Unmuted")); // the button shown while the music plays mutes it
    EXPECT_TRUE(MainMenu::soundOff);
    EXPECT_TRUE(active("Canvas/Muted"));
    EXPECT_FALSE(active("Canvas/Unmuted"));
    EXPECT_FALSE(music().enabled());

    SwitchWarScene::storyTold = true; // told earlier in this run: Play goes to the vehicle selection
    ASSERT_TRUE(click("Canvas/Play"));
    EXPECT_EQ(LoadingScript::LeveltoLoad, kSecondScreen);
    EXPECT_EQ(sceneAfterLoad(), kLoading);
    // A later screen with its own music copy: still one source, still silent.
    open(kLevelSelection);
    EXPECT_EQ(musicObjects().size(), 1u);
    EXPECT_FALSE(music().enabled());
    EXPECT_EQ(musicVoices(), 0);

    open(kMainMenu);
    EXPECT_TRUE(active("Canvas/Muted"));
    EXPECT_FALSE(active("Canvas/Unmuted"));
    EXPECT_FALSE(music().enabled());
    EXPECT_EQ(musicVoices(), 0);

    ASSERT_TRUE(click("Canvas/Muted"));
    EXPECT_FALSE(MainMenu::soundOff);
    EXPECT_TRUE(active("Canvas/Unmuted"));
    EXPECT_TRUE(music().isPlaying());
    world.step(0.02f);
    EXPECT_EQ(musicVoices(), 1);
}

TEST_F(MainMenuTest, PlayGoesThroughTheLoadingScreenWithTheNativeAdRemoved) {
    addAds();
    open(kMainMenu);
    EXPECT_EQ(RecordingAds::calls, std::vector<std::string>{"ShowAdmobNative"});
    ASSERT_TRUE(click("Canvas/Play"));
    EXPECT_EQ(RecordingAds::calls, (std::vector<std::string>{"ShowAdmobNative", "RemoveAdmobNative"}));
    // The first Play of a run tells the story on the way (it hands over to build index 5, the
    // vehicle selection again); later ones go straight to the vehicle selection.
    EXPECT_EQ(LoadingScript::LeveltoLoad, SwitchWarScene::kStoryScene);
    EXPECT_EQ(sceneAfterLoad(), kLoading);
    open(kMainMenu);
    ASSERT_TRUE(click("Canvas/Play"));
    EXPECT_EQ(LoadingScript::LeveltoLoad, kSecondScreen);
    EXPECT_EQ(sceneAfterLoad(), kLoading);
}

TEST_F(MainMenuTest, ExitAsksFirstAndQuitsThroughThePlatform) {
    open(kMainMenu);
    ASSERT_TRUE(click("Canvas/Exit"));
    EXPECT_TRUE(active("Canvas/ExitPanel"));
    ASSERT_TRUE(click("Canvas/ExitPanel/No"));
    EXPECT_FALSE(active("Canvas/ExitPanel"));
    EXPECT_FALSE(world.quitRequested());
    ASSERT_TRUE(click("Canvas/Exit"));
    ASSERT_TRUE(click("Canvas/ExitPanel/Yes"));
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(MainMenuTest, PrivacyNoticeAndPagesOpenOnlyWebAndStoreAddresses) {
    open(kMainMenu);
    ASSERT_TRUE(click("Canvas/Privacy"));
    EXPECT_TRUE(active("Canvas/PrivacyPanel"));
    ASSERT_TRUE(click("Canvas/PrivacyPanel/Link"));
    ASSERT_TRUE(click("Canvas/PrivacyPanel/Ok"));
    EXPECT_FALSE(active("Canvas/PrivacyPanel"));
    ASSERT_TRUE(click("Canvas/RateUs"));

    engine::LogCapture log;
    ASSERT_TRUE(click("Canvas/MoreGames")); // set up with a file:// address
    EXPECT_EQ(openedUrls(), (std::vector<std::string>{"https://example.com/skybus/privacy",
                                                      "market://details?id=com.example.skybus"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
}

// --- music keeper -----------------------------------------------------------------------------------

TEST_F(MainMenuTest, KeeperLeavesOneSourcePlayingOnAcrossScreens) {
    open(kMainMenu);
    engine::Ref<engine::GameObject> kept(musicObjects().front());
    world.step(0.5f);
    world.step(0.5f);
    const float before = music().time();
    EXPECT_GT(before, 0.5f);

    for (int screen : {kLevelSelection, kMainMenu, kLevelSelection}) { // each brings its own copy
        SCOPED_TRACE(screen);
        open(screen);
        ASSERT_EQ(musicObjects().size(), 1u);
        EXPECT_EQ(musicObjects().front(), kept.get());
        EXPECT_EQ(musicVoices(), 1);
    }
    EXPECT_GT(music().time(), before); // not restarted
}

TEST_F(MainMenuTest, KeeperPlaysLowOnlyWhileSceneFiveIsLoaded) {
    // scene loaded   volume after its first frame
    const std::pair<int, float> cases[] = {
        {kMainMenu, 0.5f}, {kStory, 0.1f}, {kLevel, 0.5f}, {kStory, 0.1f}, {kSecondScreen, 0.5f}};
    for (const auto& [scene, volume] : cases) {
        SCOPED_TRACE(scene);
        open(scene);
        EXPECT_FLOAT_EQ(music().volume, volume);
    }
}

TEST_F(MainMenuTest, TwoCopiesInOneSceneLeaveExactlyOne) {
    world.loadSceneFileNow(SKYBUS_TESTS_DIR "/menus/scenes/two_music.json", kLevel, "TwoMusic");
    world.step(0.02f);
    EXPECT_EQ(musicObjects().size(), 1u);
    EXPECT_EQ(musicVoices(), 1);
    open(kStory);
    EXPECT_EQ(musicObjects().size(), 1u);
    EXPECT_TRUE(music().gameObject().keptAcrossLoads());
}

// --- alternate menu -----------------------------------------------------------------------------------

TEST_F(MainMenuTest, AlternateMenuStartsTimeAndSoundAndShowsOnlyItsMainPanel) {
    useAlternateFlow();
    world.time().timeScale = 0; // left by a paused level
    engine::AudioListener::setVolume(0.2f);
    open(kMainMenu);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_EQ(engine::AudioListener::getVolume(), 1);
    EXPECT_EQ(store.GetInt("ModeCheck"), 3);
    EXPECT_TRUE(active("Canvas/Main"));
    for (const char* panel : {"Canvas/Settings", "Canvas/ExitPanel", "Canvas/PrivacyPanel"})
        EXPECT_FALSE(active(panel)) << panel;
}

struct SoundStartCase {
    const char* name;
    int musicOn, musicOf; // -1: absent
    bool paused, soundtoggle, soundonShown;
};

TEST_F(MainMenuTest, AlternateMenuRestoresTheStoredSoundChoice) {
    useAlternateFlow();
    // name              MusicOn  MusicOf  paused  toggle  soundon shown
    const SoundStartCase cases[] = {
        {"fresh install", -1, -1, false, true, false}, // set-up left: sound-on icon hidden
        {"MusicOf only", -1, 1, true, false, true},     {"both set (older save)", 1, 1, false, true, false},
        {"switched off last", 0, 1, true, false, true}, {"switched on last", 1, 0, false, true, false},
    };
    for (const SoundStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        engine::AudioListener::pause = false;
        if (c.musicOn >= 0) store.SetInt("MusicOn", c.musicOn);
        if (c.musicOf >= 0) store.SetInt("MusicOf", c.musicOf);
        open(kMainMenu);
        EXPECT_EQ(engine::AudioListener::pause, c.paused);
        EXPECT_EQ(altMenu().soundtoggle, c.soundtoggle);
        // The settings panel is hidden on start; the icons are its children.
        EXPECT_EQ(obj("Canvas/Settings/SoundOn").activeSelf(), c.soundonShown);
        EXPECT_EQ(obj("Canvas/Settings/SoundOff").activeSelf(), !c.soundonShown);
    }
}

TEST_F(MainMenuTest, AlternateSoundButtonSwitchesAndTheLastChoiceComesBackOnTheNextStart) {
    useAlternateFlow();
    open(kMainMenu);
    ASSERT_TRUE(click("Canvas/Main/Settings"));
    EXPECT_TRUE(active("Canvas/Settings"));
    EXPECT_FALSE(active("Canvas/Main"));

    engine::LogCapture log;
    ASSERT_TRUE(click("Canvas/Settings/SoundOff")); // fresh install: the first press switches off
    EXPECT_TRUE(engine::AudioListener::pause);
    EXPECT_EQ(store.GetInt("MusicOf"), 1);
    EXPECT_TRUE(active("Canvas/Settings/SoundOn"));
    EXPECT_FALSE(active("Canvas/Settings/SoundOff"));
    ASSERT_TRUE(click("Canvas/Settings/SoundOn"));
    EXPECT_FALSE(engine::AudioListener::pause);
    EXPECT_EQ(store.GetInt("MusicOn"), 1);
    ASSERT_TRUE(click("Canvas/Settings/SoundOff"));
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "trueee");
    EXPECT_EQ(log.lines()[1].text, "falseee");
    EXPECT_EQ(log.lines()[2].text, "trueee");

    // Off was the last choice: the global pause holds on the next screens and the next start.
    open(kSecondScreen);
    EXPECT_TRUE(engine::AudioListener::pause);
    engine::AudioListener::pause = false; // a new run of the application
    open(kMainMenu);
    EXPECT_TRUE(engine::AudioListener::pause);
    EXPECT_FALSE(altMenu().soundtoggle);

    ASSERT_TRUE(click("Canvas/Main/Settings"));
    ASSERT_TRUE(click("Canvas/Settings/SoundOn"));
    open(kMainMenu);
    EXPECT_FALSE(engine::AudioListener::pause);
    EXPECT_TRUE(altMenu().soundtoggle);
}

TEST_F(MainMenuTest, AlternatePanelsSwitchAndPlayGoesToTheLoadingScreenByName) {
    useAlternateFlow();
    open(kMainMenu);
    struct Step {
        const char* button;
        const char* shown;
        const char* hidden;
    };
    const Step steps[] = {
        {"Canvas/Main/Settings", "Canvas/Settings", "Canvas/Main"},
        {"Canvas/Settings/Back", "Canvas/Main", "Canvas/Settings"},
        {"Canvas/Main/Exit", "Canvas/ExitPanel", "Canvas/Main"},
        {"Canvas/ExitPanel/No", "Canvas/Main", "Canvas/ExitPanel"},
        {"Canvas/Main/Privacy", "Canvas/PrivacyPanel", "Canvas/Main"},
        {"Canvas/PrivacyPanel/No", "Canvas/Main", "Canvas/PrivacyPanel"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        ASSERT_TRUE(click(s.button));
        EXPECT_TRUE(active(s.shown));
        EXPECT_FALSE(active(s.hidden));
    }
    ASSERT_TRUE(click("Canvas/Main/RateUs"));
    ASSERT_TRUE(click("Canvas/Main/MoreGames"));
    ASSERT_TRUE(click("Canvas/Main/OtherGame"));
    EXPECT_EQ(openedUrls(),
              (std::vector<std::string>{"market://details?id=com.example.skybus", "https://example.com/publisher",
                                        "market://details?id=com.example.other"}));
    ASSERT_TRUE(click("Canvas/Main/Exit"));
    ASSERT_TRUE(click("Canvas/ExitPanel/Yes"));
    EXPECT_TRUE(world.quitRequested());
    ASSERT_TRUE(click("Canvas/ExitPanel/No"));

    ASSERT_TRUE(click("Canvas/Main/Play"));
    EXPECT_EQ(Loadingscript::leveltoload, SwitchWarScene::kStoryScene); // the story, once a run
    world.step(0.02f);
    EXPECT_EQ(world.activeSceneName(), "Loading");
}

} // namespace
