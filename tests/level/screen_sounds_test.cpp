// What the player hears of the shipped screens: a click on every button press, and the won and
// lost panels' short phrases as they come up, on the effects volume, also while the game behind
// them is paused or silenced.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/session.h"
#include "level/GameManagers.h"
#include "tests/common/test_context.h"

namespace {

game::Session* open(std::unique_ptr<game::Session>& holder, const char* flow, const char* scene) {
    game::SessionOptions o = test::headlessOptions(flow);
    holder = std::make_unique<game::Session>(o);
    holder->world().makeCurrent();
    holder->start(scene);
    holder->world().step(1 / 60.f);
    return holder.get();
}

struct ClickCase {
    const char* flow;
    const char* scene;
    const char* button;
};

TEST(ScreenSounds, AButtonPressClicksOnItsCanvasEvenWhenItOpensAPanel) {
    const ClickCase cases[] = {
        {"primary", "Mainmenu", "Canvas/SettingsButton"},
        {"primary", "Mainmenu", "Canvas/LeaderboardButton"},
        {"alternate", "Mainmenu", "Canvas/MainPanel/SettingsButton"},
        {"alternate", "Mainmenu", "Canvas/MainPanel/PrivacyButton"},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(std::string(c.flow) + " " + c.button);
        std::unique_ptr<game::Session> holder;
        engine::World& world = open(holder, c.flow, c.scene)->world();
        engine::GameObject* canvas = world.findPath("Canvas");
        ASSERT_NE(canvas, nullptr);
        auto* source = canvas->GetComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_NE(source->mixGroup, "music");
        engine::GameObject* button = world.findPath(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(source->oneShotCount(), 0) << "silent before the press";
        button->GetComponent<engine::Button>()->click();
        world.step(1 / 60.f);
        EXPECT_EQ(source->oneShotCount(), 1);

        // A button the player cannot press makes no sound.
        for (int i = 0; i < 10; ++i) world.step(1 / 30.f);
        ASSERT_EQ(source->oneShotCount(), 0) << "the click is short";
        engine::Button* b = button->GetComponent<engine::Button>();
        b->interactable = false;
        b->click();
        world.step(1 / 60.f);
        EXPECT_EQ(source->oneShotCount(), 0);
    }
}

struct StingerCase {
    const char* flow;
    const char* panel;
    const char* clip;
};

TEST(ScreenSounds, EachLevelPanelPlaysItsPhraseWhenItComesUp) {
    const StingerCase cases[] = {
        {"primary", "Canvas/CompletePanel", "win_sting"},
        {"primary", "Canvas/FailedPanel", "lose_sting"},
        {"alternate", "Canvas/CompletePanel", "win_sting"},
        {"alternate", "Canvas/FailPanel", "lose_sting"},
    };
    for (const StingerCase& c : cases) {
        SCOPED_TRACE(std::string(c.flow) + " " + c.panel);
        std::unique_ptr<game::Session> holder;
        engine::World& world = open(holder, c.flow, "scene1")->world();
        engine::GameObject* panel = world.findPath(c.panel);
        ASSERT_NE(panel, nullptr);
        auto* source = panel->GetComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(source->clip);
        EXPECT_EQ(source->clip->name(), c.clip);
        EXPECT_NE(source->mixGroup, "music") << "the effects volume applies";
        EXPECT_FALSE(source->isPlaying()) << "silent while the panel is hidden";

        panel->SetActive(true);
        world.time().timeScale = 0; // the panels stop the game
        for (int i = 0; i < 6; ++i) world.step(1 / 30.f);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_GT(source->time(), 0.1f) << "it sounds in real time, not game time";
    }
}

/// The loudest sample the mixer makes of what plays now.
float heardPeak(engine::World& world) {
    std::vector<float> buf(2 * 800);
    world.service<engine::AudioSystem>()->mix(buf.data(), 800, 2, 8000);
    float peak = 0;
    for (float v : buf) peak = std::max(peak, std::abs(v));
    return peak;
}

// The alternate level manager silences the level (the master volume) when it shows the won
// panel and while it is paused: the phrase and the panels' button clicks are still heard.
TEST(ScreenSounds, TheAlternatePanelsAreHeardOverTheLevelTheySilence) {
    struct Case {
        const char* what;
        void (GameManagers::*bringUp)();
        const char* button; ///< pressed once the panel is up, or null
    };
    const Case cases[] = {
        {"won panel", &GameManagers::Complete, nullptr},
        {"pause panel, a click", &GameManagers::Pause, "Canvas/PausePanel/Card/SettingsButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<game::Session> holder;
        engine::World& world = open(holder, "alternate", "scene1")->world();
        for (int i = 0; i < 30; ++i) world.step(1 / 30.f);
        auto* manager = world.findPath("LevelManager")->GetComponent<GameManagers>();
        ASSERT_NE(manager, nullptr);
        (manager->*c.bringUp)();
        world.step(1 / 30.f);
        ASSERT_EQ(engine::AudioListener::volume, 0) << "the level is silenced";
        if (c.button) {
            world.findPath(c.button)->GetComponent<engine::Button>()->click();
            world.step(1 / 30.f);
        }
        EXPECT_GT(heardPeak(world), 0.01f);
        engine::AudioListener::volume = 1;
    }
}

} // namespace
