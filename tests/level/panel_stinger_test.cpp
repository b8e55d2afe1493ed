// The won and lost panels of the shipped levels play their short phrase as they come up, on the
// effects volume, also while the game behind them is paused.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/session.h"

namespace {

struct StingerCase {
    const char* flow;
    const char* panel;
    const char* clip;
};

TEST(PanelStinger, EachLevelPanelPlaysItsPhraseWhenItComesUp) {
    const StingerCase cases[] = {
        {"primary", "Canvas/CompletePanel", "win_sting"},
        {"primary", "Canvas/FailedPanel", "lose_sting"},
        {"alternate", "Canvas/CompletePanel", "win_sting"},
        {"alternate", "Canvas/FailPanel", "lose_sting"},
    };
    for (const StingerCase& c : cases) {
        SCOPED_TRACE(std::string(c.flow) + " " + c.panel);
        game::SessionOptions o;
        o.flow = c.flow;
        o.memoryStore = true;
        o.assets = SKYBUS_ASSETS_DIR;
        game::Session session(o);
        engine::World& world = session.world();
        world.makeCurrent();
        session.start("scene1");
        world.step(1 / 60.f);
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

} // namespace
