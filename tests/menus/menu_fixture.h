#pragma once
// The menu screens in a small game: a memory store, the engine and platform services, and the
// build list of either screen flow made of the scenes under tests/menus/scenes/.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/build_list.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "services/AdsIntegration.h"
#include "tests/common/test_context.h"

namespace menus_test {

// Build indices shared by both flows.
enum Scene { kLoading = 0, kMainMenu = 1, kSecondScreen = 2, kLevelSelection = 3, kLevel = 4, kStory = 5 };

inline engine::BuildList primaryList() {
    return test::buildList("test-primary", {{"Loading", "scenes/screen.json"},
                                            {"Mainmenu", "scenes/main_menu.json"},
                                            {"VehicleSelection", "scenes/vehicle_selection.json"},
                                            {"LevelSelection", "scenes/level_selection.json"},
                                            {"Level", "scenes/screen.json"},
                                            {"Story", "scenes/screen.json"}});
}

inline engine::BuildList alternateList() {
    return test::buildList("test-alternate", {{"Loading", "scenes/screen.json"},
                                              {"Mainmenu", "scenes/alt_menu.json"},
                                              {"Garage", "scenes/garage.json"},
                                              {"LevelSelection", "scenes/alt_level_selection.json"},
                                              {"Level", "scenes/screen.json"},
                                              {"Story", "scenes/screen.json"},
                                              {"scene1", "scenes/screen.json"}});
}

using test::RecordingAds;

class MenuFixture : public ::testing::Test, protected test::HeadlessGame {
protected:
    MenuFixture() {
        RecordingAds::reset();
        engine::AudioClip::generate("menu_music", 2, [](float t) { return t < 1 ? 0.5f : -0.5f; });
        engine::installPlatform(world);
        engine::Platform::get()->setSystemOpen(false);
        world.setAssetsRoot(SKYBUS_TESTS_DIR "/menus");
        world.setBuildList(primaryList());
    }

    void useAlternateFlow() { world.setBuildList(alternateList()); }

    /// Loads a screen and runs its first frame (Start, then one Update).
    void open(int buildIndex) {
        world.loadSceneNow(buildIndex);
        world.step(0.02f);
    }

    /// A recording facade on a kept object, the running facade at once.
    void addAds() {
        engine::GameObject& obj = world.createObject("Ads");
        world.dontDestroyOnLoad(obj);
        AdsIntegration::instance = obj.AddComponent<RecordingAds>();
    }

    engine::GameObject& obj(const std::string& path) {
        engine::GameObject* o = world.findPath(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return o ? *o : world.createObject("missing " + path);
    }
    bool active(const std::string& path) { return obj(path).activeInHierarchy(); }
    engine::Button& button(const std::string& path) {
        engine::Button* b = obj(path).GetComponent<engine::Button>();
        if (!b) ADD_FAILURE() << "no button on " << path;
        return b ? *b : *obj(path).AddComponent<engine::Button>();
    }
    /// Taps the button as a player would; false when it cannot be pressed.
    bool click(const std::string& path) { return engine::UiSystem::click(button(path)); }
    /// Taps, then runs one frame (the screen's Update, and a requested scene load next frame).
    bool press(const std::string& path) {
        const bool pressed = click(path);
        world.step(0.02f);
        return pressed;
    }
    bool interactable(const std::string& path) { return button(path).interactable; }
    std::string text(const std::string& path) {
        engine::Text* t = obj(path).GetComponent<engine::Text>();
        return t ? t->text : "<no text on " + path + ">";
    }
    /// The scene that is loaded after the frame that requested it.
    int sceneAfterLoad() {
        world.step(0.02f);
        return world.activeSceneIndex();
    }
    const std::vector<std::string>& openedUrls() { return engine::Platform::openedUrls(); }
};

} // namespace menus_test
