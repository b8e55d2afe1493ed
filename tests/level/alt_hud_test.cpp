// The alternate flow's time bar and clock as the player reads them: a full bar is green, what is
// left of it turns amber and then red as the time runs short, and the clock under it is as large
// as the primary flow's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/session.h"
#include "menus/Garage.h"
#include "menus/LevelSelections.h"
#include "tests/common/test_context.h"

namespace {

enum class Hue { Green, Amber, Red, Other };

Hue hue(const engine::Color& c) {
    if (c.g > 0.7f && c.r < 0.4f) return Hue::Green;
    if (c.r > 0.9f && c.g > 0.6f && c.b < 0.3f) return Hue::Amber;
    if (c.r > 0.9f && c.g < 0.4f) return Hue::Red;
    return Hue::Other;
}

struct BarCase {
    int level;
    float seconds; // the level's time
    std::vector<float> frames;
};

} // namespace

TEST(AlternateHud, TheTimeBarGoesFromGreenToRedAsTheTimeRunsShort) {
    const BarCase cases[] = {
        {1, 75, {1 / 30.0f}},
        {2, 90, {1 / 60.0f}},
        {3, 110, {0.013f, 0.047f, 0.021f, 0.034f}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        game::SessionOptions o = test::headlessOptions("alternate");
        game::Session session(o);
        engine::World& world = session.world();
        LevelSelections::CheckLevelStatus = c.level;
        Garage::CarStatus = 1;
        world.loadScene(4);
        world.step(1 / 60.0f);
        const std::string bar = "Levels/Level" + std::to_string(c.level) + "/HUD/TimeBar";

        engine::Text* clock = world.findPath(bar + "/Cap")->GetComponent<engine::Text>();
        EXPECT_GE(clock->fontSize, 32) << "the clock reads at a glance";

        double t = 1 / 60.0;
        size_t i = 0;
        auto runTo = [&](double until) {
            for (; t < until; ++i) {
                world.step(c.frames[i % c.frames.size()]);
                t += c.frames[i % c.frames.size()];
            }
        };
        // (fraction of the time gone, segments left, the colour they show)
        const struct {
            float at;
            int left;
            Hue colour;
        } moments[] = {{0.02f, 10, Hue::Green}, {0.45f, 6, Hue::Green}, {0.65f, 4, Hue::Amber}, {0.85f, 2, Hue::Red}};
        for (const auto& m : moments) {
            runTo(m.at * c.seconds);
            SCOPED_TRACE(std::to_string(t) + " s");
            int left = 0;
            for (int k = 0; k < 10; ++k) {
                engine::GameObject* seg = world.findPath(bar + "/Seg" + std::to_string(k));
                if (!seg->activeInHierarchy()) continue;
                ++left;
                EXPECT_EQ(hue(seg->GetComponent<engine::Image>()->color), m.colour) << "Seg" << k;
            }
            EXPECT_EQ(left, m.left);
        }
    }
}
