#pragma once
// A small game for the level tests: a memory store, the engine services, and a build list of tiny
// scenes under tests/level/scenes/ laid out like the primary flow's build indices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/build_list.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/session.h"
#include "level/GameManager.h"
#include "services/AdsIntegration.h"
#include "tests/common/test_context.h"

namespace level_test {

enum Scene { kLoading = 0, kMainMenu = 1, kVehicleSelection = 2, kLevelSelection = 3, kLevel = 4, kLoadingAlt = 5 };

inline engine::BuildList testBuildList() {
    return test::buildList("test", {{"Loading", "scenes/loading.json"},
                                    {"Mainmenu", "scenes/screen.json"},
                                    {"VehicleSelection", "scenes/screen.json"},
                                    {"LevelSelection", "scenes/screen.json"},
                                    {"Level", "scenes/level.json"},
                                    {"LoadingAlt", "scenes/loading_alt.json"}});
}

using test::RecordingAds;

class LevelFixture : public ::testing::Test, protected test::HeadlessGame {
protected:
    LevelFixture() {
        RecordingAds::reset();
        world.setAssetsRoot(SKYBUS_TESTS_DIR "/level");
        world.setBuildList(testBuildList());
    }

    /// A recording facade on a kept object, registered as the running facade at once.
    RecordingAds& addAds() {
        engine::GameObject& obj = world.createObject("Ads");
        world.dontDestroyOnLoad(obj);
        auto* ads = obj.AddComponent<RecordingAds>();
        AdsIntegration::instance = ads;
        return *ads;
    }

    /// Steps frames of `dt` until `seconds` of real time have passed.
    void run(float seconds, float dt = 0.02f) {
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) world.step(dt);
    }

    engine::GameObject& obj(const std::string& path) {
        engine::GameObject* o = world.findPath(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return o ? *o : world.createObject("missing " + path);
    }
    bool active(const std::string& path) { return obj(path).activeSelf(); }
    float timeScale() const { return world.time().timeScale; }
};

} // namespace level_test
