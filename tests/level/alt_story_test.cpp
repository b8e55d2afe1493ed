// The story scene: the typewriter (TextScript) and the timed fade to build index 5
// (SwitchWarScene), with its closing animation event, through real scene loads.

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/overlays.h"
#include "engine/ui/text.h"
#include "level_fixture.h"
#include "menus/SwitchWarScene.h"
#include "menus/TextScript.h"
#include "tests/common/test_context.h"

namespace {

constexpr int kWarScene = 5;
constexpr int kStory = 6;

engine::BuildList storyBuildList() {
    return test::buildList("test-story", {{"Loading", "scenes/loading_alt.json"},
                                          {"Mainmenu", "scenes/screen.json"},
                                          {"Garage", "scenes/screen.json"},
                                          {"LevelSelections", "scenes/screen.json"},
                                          {"scene1", "scenes/screen.json"},
                                          {"War", "scenes/screen.json"},
                                          {"Story", "scenes/alt_story.json"}});
}

class AltStoryTest : public level_test::LevelFixture {
protected:
    AltStoryTest() { world.setBuildList(storyBuildList()); }

    /// Loads the story scene with `text` on its label (typed at 0.2 s pause, 0.1 s frames) and
    /// runs its start frame.
    void enter(const std::string& text, bool withSound = true) {
        world.loadSceneNow(kStory);
        label().text = text;
        if (withSound) typewriter().sound = engine::AudioClip::generate("test_click", 30, [](float) { return 0.1f; });
        world.step(kFrame);
    }
    engine::Text& label() { return *obj("Canvas/Story").GetComponent<engine::Text>(); }
    TextScript& typewriter() { return *obj("Canvas/Story").GetComponent<TextScript>(); }
    int clicks() { return obj("Canvas/Story").GetComponent<engine::AudioSource>()->oneShotCount(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }

    static constexpr float kFrame = 0.1f;
    static constexpr int kFramesPerStep = 3; // one frame, then 0.2 s of pause
};

struct TypeCase {
    const char* name;
    std::string text;
    std::vector<std::string> shown; // after the start frame, then after each step
};

TEST_F(AltStoryTest, TypesOneCodeUnitPerFramePlusPause) {
    const TypeCase cases[] = {
        {"plain", "Go!", {"G", "Go", "Go!"}},
        {"spaces and line breaks", "a \nb", {"a", "a ", "a \n", "a \nb"}},
        // Two units for the last character: the first half shows nothing new.
        {"beyond 16 bits",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         {"\xC3\xA9", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.text);
        EXPECT_EQ(typewriter().message, c.text);
        for (size_t step = 0; step < c.shown.size(); ++step) {
            if (step > 0) {
                frames(kFramesPerStep - 1);
                EXPECT_EQ(label().text, c.shown[step - 1]) << "one frame early, step " << step;
                frames(1);
            }
            EXPECT_EQ(label().text, c.shown[step]) << "step " << step;
            EXPECT_EQ(clicks(), static_cast<int>(step + 1));
        }
        frames(20);
        EXPECT_EQ(label().text, c.text);
        EXPECT_EQ(clicks(), static_cast<int>(c.shown.size()));
    }
}

TEST_F(AltStoryTest, AnEmptyMessageOrNoSoundTypesQuietly) {
    enter("");
    EXPECT_EQ(label().text, "");
    frames(5);
    EXPECT_EQ(clicks(), 0);

    engine::LogCapture log;
    enter("Hi", false);
    frames(kFramesPerStep);
    EXPECT_EQ(label().text, "Hi");
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(AltStoryTest, TimeScaleZeroStopsTheTypingAndTheFade) {
    enter("Go!");
    world.time().timeScale = 0;
    frames(300); // 30 s of real time
    EXPECT_EQ(label().text, "G");
    EXPECT_EQ(obj("Fade").GetComponent<engine::Animator>()->currentState(), "Clear");
    EXPECT_FALSE(world.sceneLoadPending());
    world.time().timeScale = 1;
    frames(kFramesPerStep);
    EXPECT_EQ(label().text, "Go");
}

TEST_F(AltStoryTest, FadesOutAfterTwelveSecondsAndTheFadesEndSwitchesToScene5) {
    enter("Go!");
    auto fade = [&] { return obj("Fade").GetComponent<engine::Animator>()->currentState(); };
    frames(118); // 11.9 s after load
    EXPECT_EQ(fade(), "Clear");
    frames(2);
    EXPECT_EQ(fade(), "FadingOut");
    EXPECT_FALSE(world.sceneLoadPending());
    frames(11); // the one-second fade-out ends with its event
    EXPECT_EQ(world.activeSceneIndex(), kWarScene);
}

/// A full-screen ad as a stand-in network puts it up.
struct NoOwner : engine::OverlayOwner {
    void overlayEnded(uint32_t, engine::OverlayEnd) override {}
};

TEST_F(AltStoryTest, ATapAfterTheFirstLineSkipsToTheFade) {
    struct SkipCase {
        const char* name;
        std::string text;
        int framesBeforeTap; // after the start frame
        bool adUp;
        bool skips;
    };
    // "Hi\nthere": the first line is whole after one step (3 frames); "Go!" after two.
    const SkipCase cases[] = {
        {"on the first letter", "Hi\nthere", 0, false, false},
        {"first line shown", "Hi\nthere", kFramesPerStep, false, true},
        {"one line, not yet whole", "Go!", kFramesPerStep, false, false},
        {"one line, whole", "Go!", 2 * kFramesPerStep, false, true},
        {"full-screen ad up", "Hi\nthere", kFramesPerStep, true, false},
    };
    auto fade = [&] { return obj("Fade").GetComponent<engine::Animator>()->currentState(); };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.text, false);
        frames(c.framesBeforeTap);
        NoOwner owner;
        engine::PlatformOverlays* overlays = engine::PlatformOverlays::get();
        ASSERT_NE(overlays, nullptr);
        uint32_t ad = 0;
        if (c.adUp) ad = overlays->add(engine::PlatformOverlay{}, owner);
        engine::Input& input = *engine::Input::get();
        input.setTouch(3, {200, 200}, true);
        world.step(kFrame);
        input.setTouch(3, {200, 200}, false);
        world.step(kFrame);
        if (ad) overlays->remove(ad);
        EXPECT_EQ(fade(), c.skips ? "FadingOut" : "Clear");
        EXPECT_EQ(obj("Fade").GetComponent<SwitchWarScene>()->skipped(), c.skips);
        if (!c.skips) continue;
        frames(10); // the one-second fade ends with its event, long before the 12 s mark
        EXPECT_EQ(world.activeSceneIndex(), kWarScene);
    }
}

TEST_F(AltStoryTest, TheShippedStoriesSkipOnATapAtRealFrameTimes) {
    for (const char* flow : {"primary", "alternate"}) {
        for (float dt : {1 / 60.f, 1 / 30.f}) {
            SCOPED_TRACE(std::string(flow) + " dt " + std::to_string(dt));
            world.setAssetsRoot(SKYBUS_ASSETS_DIR);
            engine::BuildList list = storyBuildList();
            for (auto& s : list.scenes) s.file = "scenes/" + std::string(flow) + "/story.json";
            world.setBuildList(list);
            world.loadSceneNow(kStory);
            world.step(dt);
            auto* skip = world.findPath("Canvas/Fade")->GetComponent<SwitchWarScene>();
            ASSERT_NE(skip, nullptr);
            engine::Input& input = *engine::Input::get();
            // The player taps every half second until the scene gives in; the first tap, at
            // 0.5 s, comes before the first line is whole.
            float skippedAt = -1;
            for (float t = 0; t < 4 && skippedAt < 0; t += dt) {
                input.setTouch(1, {300, 300}, static_cast<int>(t / 0.5f) % 2 == 1);
                world.step(dt);
                if (skip->skipped()) skippedAt = t;
            }
            input.setTouch(1, {300, 300}, false);
            EXPECT_GT(skippedAt, 1.0f) << "the tap before the first line was whole is ignored";
            EXPECT_TRUE(world.findPath("Canvas/Story")->GetComponent<TextScript>()->firstLineShown());
            for (int i = 0; i < static_cast<int>(2 / dt); ++i) world.step(dt);
            EXPECT_EQ(world.activeSceneIndex(), kWarScene);
        }
    }
}

} // namespace
