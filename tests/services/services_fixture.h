#pragma once
// The ad facade and the leaderboard screen in a small game: a memory store, the engine services
// (platform stand-ins included, as the game gets them), a screen size of 1280 x 720 and a build
// list of blank scenes with the vehicle selection at index 2.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/build_list.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/audience_network.h"
#include "engine/platform/banner_ad_network.h"
#include "engine/platform/game_service.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/platform/video_ad_network.h"
#include "engine/store/prefs.h"
#include "game/session.h"
#include "menus/BikeSelection.h"
#include "services/AdsIntegration.h"
#include "services/LeaderboardManager.h"
#include "tests/common/test_context.h"

namespace services_test {

constexpr int kVehicleSelection = 2;

class ServicesFixture : public ::testing::Test, protected test::HeadlessGame {
protected:
    ServicesFixture() {
        world.makeCurrent();
        world.setAssetsRoot(SKYBUS_TESTS_DIR "/services");
        world.setBuildList(test::buildList("test-services", {{"Loading", "scenes/blank.json"},
                                                             {"Mainmenu", "scenes/blank.json"},
                                                             {"VehicleSelection", "scenes/vehicle_selection.json"},
                                                             {"LevelSelection", "scenes/blank.json"}}));
        platform = world.service<engine::Platform>();
        overlays = world.service<engine::PlatformOverlays>();
        overlays->setAdPacing({}); // the placements' own order, every time they are asked
        admob = world.service<engine::BannerAdNetwork>();
        audience = world.service<engine::AudienceNetwork>();
        video = world.service<engine::VideoAdNetwork>();
        games = world.service<engine::GameService>();
        if (!platform || !overlays || !admob || !audience || !video || !games) {
            ADD_FAILURE() << "the engine services lack the platform stand-ins";
            return;
        }
        platform->setScreenSize(1280, 720);
        platform->setSystemOpen(false);
        test::adsLoadAtOnce(world);
    }

    /// A facade with test ids on a kept object, as the loading scene has it, after one frame
    /// (its loads done, Start run). Set the networks' fill before: loads are asked for on load.
    AdsIntegration& makeAds() {
        world.addSceneJson(engine::Json::parse(R"({"objects": [{"name": "Ads", "components": [{
            "type": "AdsIntegration", "Admob_App_Id": "app-1", "Admob_Banner_Id": "banner-1",
            "Admob_Interstitial_Id": "inter-1", "Admob_Rewarded_Id": "rewarded-1",
            "Admob_Native_Id": "native-1", "Facebook_Banner_Id": "fb-banner-1",
            "Facebook_Interstitial_Id": "fb-inter-1", "Vanta_Ads_Id": "game-1"}]}]})"));
        engine::GameObject* obj = world.find("Ads");
        world.dontDestroyOnLoad(*obj);
        frames(2);
        return *obj->GetComponent<AdsIntegration>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(0.02f);
    }

    /// The full-screen overlay on top, by source ("banner-ads", "audience", "video-ads"), or "".
    std::string fullScreenSource() const {
        const engine::PlatformOverlay* o = overlays->topFullScreen();
        return o ? o->source : "";
    }
    size_t count(engine::OverlayKind kind) const {
        size_t n = 0;
        for (const auto& o : overlays->items()) n += o.kind == kind;
        return n;
    }
    const engine::PlatformOverlay* first(engine::OverlayKind kind) const {
        for (const auto& o : overlays->items())
            if (o.kind == kind) return &o;
        return nullptr;
    }
    /// Closes every full-screen overlay as the player would.
    void closeAll() {
        while (overlays->closeTop()) {
        }
        frames(1);
    }

    engine::Platform* platform = nullptr;
    engine::PlatformOverlays* overlays = nullptr;
    engine::BannerAdNetwork* admob = nullptr;
    engine::AudienceNetwork* audience = nullptr;
    engine::VideoAdNetwork* video = nullptr;
    engine::GameService* games = nullptr;
};

} // namespace services_test
