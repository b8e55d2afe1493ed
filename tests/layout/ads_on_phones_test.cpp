// The platform's screens as a phone player meets them in the shipped game: sized in CSS pixels at
// every pixel ratio, one at a time on the screen, full-screen ads paced as real networks pace
// them, and the back key closing the topmost thing only.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/key_bindings.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/audience_network.h"
#include "engine/platform/banner_ad_network.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/platform/video_ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/turn_device_screen.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "menus/LevelSelection.h"
#include "menus/LoadingScript.h"
#include "tests/common/test_context.h"
#include "tests/layout/touch_targets.h"

namespace {

using engine::OverlayKind;
using engine::PlatformOverlay;
using engine::PlatformOverlays;

/// The primary flow's screen `index` entered the way the game enters it (through the loading
/// screen, whose ad facade lives on), ads loading at once, with `pacing`.
std::unique_ptr<game::Session> openGame(int index, const engine::AdPacing& pacing) {
    game::SessionOptions o = test::headlessOptions();
    o.adPacing = pacing;
    auto s = std::make_unique<game::Session>(o);
    engine::World& w = s->world();
    w.makeCurrent();
    test::adsLoadAtOnce(w);
    LevelSelection::Levels = 1;
    LoadingScript::LeveltoLoad = index;
    s->start(0);
    w.step(0.02f);
    s->start(index);
    for (int i = 0; i < 10; ++i) w.step(1.0f / 30);
    return s;
}

void play(engine::World& w, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 30) w.step(1.0f / 30);
}

const PlatformOverlay* shown(engine::World& w, OverlayKind kind) {
    for (const PlatformOverlay& o : w.service<PlatformOverlays>()->items())
        if (o.kind == kind && !o.held) return &o;
    return nullptr;
}

bool tap(engine::World& w, const char* path) {
    engine::GameObject* g = w.findPath(path);
    return g && g->GetComponent<engine::Button>() && engine::UiSystem::click(*g->GetComponent<engine::Button>());
}

bool activeAt(engine::World& w, const char* path) {
    engine::GameObject* g = w.findPath(path);
    return g && g->activeInHierarchy();
}

// The close box and the native box at each phone: a finger's close box inside the safe area, a
// native box that leaves most of the screen to the game, and on the main menu the box is shown
// (not held back) beside the menu's controls.
TEST(AdsOnPhones, OverlaysAreSizedInCssPixelsInsideTheSafeArea) {
    for (const layout_test::Viewport& v : layout_test::kPhoneViewports) {
        SCOPED_TRACE(v.name);
        auto s = openGame(1, {});
        engine::World& w = s->world();
        layout_test::applyViewport(w, v);
        const PlatformOverlay* native = shown(w, OverlayKind::NativeBanner);
        ASSERT_TRUE(native) << "the main menu's native box is held back or missing";
        const float cssW = native->rect.w / v.pixelRatio, cssH = native->rect.h / v.pixelRatio;
        EXPECT_LE(cssW, 0.23f * static_cast<float>(v.cssWidth));
        EXPECT_LE(cssH, 0.32f * static_cast<float>(v.cssHeight));
        EXPECT_NEAR(cssW / cssH, 280.0f / 220.0f, 0.01f) << "it keeps its shape";
        EXPECT_TRUE(layout_test::touchProblems(w).empty());

        // A full-screen video over the menu: only its close box is to be tapped.
        w.service<engine::VideoAdNetwork>()->show();
        w.step(1.0f / 30);
        ASSERT_TRUE(w.service<PlatformOverlays>()->topFullScreen());
        const auto targets = layout_test::tappableControls(w);
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_NEAR(targets[0].css.size().x, PlatformOverlays::kCloseBoxSize, 0.5f);
        const auto problems = layout_test::touchProblems(w);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
}

// One overlay owns the screen: the native box goes while a full-screen video or the turn-device
// card is up and comes back after.
TEST(AdsOnPhones, TheNativeBoxGivesWayToAFullScreenAdAndToTheTurnDeviceCard) {
    auto s = openGame(1, {});
    engine::World& w = s->world();
    layout_test::applyViewport(w, layout_test::kPhoneViewports[1]);
    ASSERT_TRUE(shown(w, OverlayKind::NativeBanner));
    w.service<engine::VideoAdNetwork>()->show();
    w.step(1.0f / 30);
    EXPECT_FALSE(shown(w, OverlayKind::NativeBanner)) << "under the video";
    ASSERT_TRUE(w.service<PlatformOverlays>()->closeTop());
    w.step(1.0f / 30);
    EXPECT_TRUE(shown(w, OverlayKind::NativeBanner)) << "after the video";

    w.service<engine::Platform>()->setScreenSize(1170, 2532); // held upright
    for (int i = 0; i < 3; ++i) w.step(1.0f / 30);
    ASSERT_TRUE(w.service<engine::TurnDeviceScreen>()->showing());
    EXPECT_FALSE(shown(w, OverlayKind::NativeBanner)) << "over the turn-your-device card";
    layout_test::applyViewport(w, layout_test::kPhoneViewports[1]);
    EXPECT_TRUE(shown(w, OverlayKind::NativeBanner)) << "turned back";

    // The settings card opened over the menu: the box never lies over its title or controls.
    for (const layout_test::Viewport& v : layout_test::kPhoneViewports) {
        layout_test::applyViewport(w, v);
        w.findPath("Canvas/SettingsPanel")->SetActive(true);
        w.step(1.0f / 30);
        EXPECT_TRUE(layout_test::touchProblems(w).empty()) << v.name;
        w.findPath("Canvas/SettingsPanel")->SetActive(false);
    }
}

// The game's pacing of full-screen ads, over level 1: none on the first pause, none when the game
// comes back from the background, and no more than one in 90 s of play however often it pauses.
TEST(AdsOnPhones, FullScreenAdsComeAtMostOncePerNinetySecondsAndNeverOnReturn) {
    auto s = openGame(4, game::SessionOptions{}.adPacing);
    engine::World& w = s->world();
    auto* overlays = w.service<PlatformOverlays>();
    auto pauseAndResume = [&]() {
        EXPECT_TRUE(tap(w, "Canvas/TopBar/PauseButton"));
        w.step(1.0f / 30);
        EXPECT_TRUE(activeAt(w, "Canvas/PausePanel"));
        const bool ad = overlays->topFullScreen() != nullptr;
        if (ad) overlays->closeTop();
        w.step(1.0f / 30);
        EXPECT_TRUE(tap(w, "Canvas/PausePanel/Card/ResumeButton"));
        w.step(1.0f / 30);
        return ad;
    };
    play(w, 5);
    EXPECT_FALSE(pauseAndResume()) << "the first pause after the game starts";
    play(w, 90);
    EXPECT_TRUE(pauseAndResume()) << "a pause after 90 s of play may show one";
    play(w, 10);
    EXPECT_FALSE(pauseAndResume()) << "a second pause 10 s later";

    // The game sent to the background twice, 95 s apart: its pause behind the player's back
    // shows nothing to come back to.
    for (int away = 0; away < 2; ++away) {
        play(w, 95);
        overlays->holdFullScreenAds(true); // what the window does when the page is hidden
        EXPECT_TRUE(tap(w, "Canvas/TopBar/PauseButton"));
        w.step(1.0f / 30);
        overlays->holdFullScreenAds(false);
        w.step(1.0f / 30);
        EXPECT_EQ(overlays->topFullScreen(), nullptr) << "return " << away + 1;
        EXPECT_TRUE(tap(w, "Canvas/PausePanel/Card/ResumeButton"));
        w.step(1.0f / 30);
    }
}

// The back key over an ad over the pause panel closes the ad alone; the next one resumes.
TEST(AdsOnPhones, TheBackKeyClosesTheTopmostThingOnly) {
    auto s = openGame(4, {});
    engine::World& w = s->world();
    engine::KeyBindings keys = engine::KeyBindings::defaults();
    engine::Input& in = *w.service<engine::Input>();
    auto press = [&](const char* key) {
        keys.keyChanged(key, true, in, w);
        w.step(1.0f / 30);
        keys.keyChanged(key, false, in, w);
        w.step(1.0f / 30);
    };
    auto* overlays = w.service<PlatformOverlays>();
    for (const char* key : {"Escape", "P"}) {
        SCOPED_TRACE(key);
        press(key);
        ASSERT_TRUE(activeAt(w, "Canvas/PausePanel"));
        ASSERT_TRUE(overlays->topFullScreen()) << "the pause panel's ad";
        press(key);
        EXPECT_EQ(overlays->topFullScreen(), nullptr) << "the ad closed";
        EXPECT_TRUE(activeAt(w, "Canvas/PausePanel")) << "and the game still paused";
        EXPECT_EQ(w.time().timeScale, 0.0f);
        press(key);
        EXPECT_FALSE(activeAt(w, "Canvas/PausePanel")) << "the next press resumes";
        EXPECT_EQ(w.time().timeScale, 1.0f);
        play(w, 1);
    }
}

} // namespace
