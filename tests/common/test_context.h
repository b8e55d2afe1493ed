#pragma once
// What every folder's tests share: the options of a headless test game (a store in memory, the
// shipped assets, statics back to their defaults), a game built from them, and a stand-in ad
// facade that records what the game asks of it. A folder's fixture adds only what is its own
// (its build list, its test scenes, its helpers).
//
//   test::HeadlessGame game;                       // a second, independent one is just another
//   game.world.loadSceneFileNow(path);
//   game.simulate(2.0f);                           // 2 s of frames of 1/60 s

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/build_list.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/platform/audience_network.h"
#include "engine/platform/banner_ad_network.h"
#include "engine/platform/video_ad_network.h"
#include "engine/store/store.h"
#include "game/session.h"
#include "services/AdsIntegration.h"

namespace test {

/// A headless game's options: the store in memory, the shipped assets folder, every static reset.
inline game::SessionOptions headlessOptions(const std::string& flow = "primary") {
    game::SessionOptions o;
    o.flow = flow;
    o.memoryStore = true;
    o.assets = SKYBUS_ASSETS_DIR;
    return o;
}

/// The world's three ad networks answer every load at once (the stand-ins wait like an SDK).
inline void adsLoadAtOnce(engine::World& w) {
    for (engine::AdNetwork* n : {static_cast<engine::AdNetwork*>(w.service<engine::BannerAdNetwork>()),
                                 static_cast<engine::AdNetwork*>(w.service<engine::AudienceNetwork>()),
                                 static_cast<engine::AdNetwork*>(w.service<engine::VideoAdNetwork>())})
        if (n) n->setLoadDelay(0);
}

/// A build list of test scenes, in build-index order (files relative to the world's assets root).
inline engine::BuildList buildList(std::string flow, std::vector<engine::BuildList::Entry> scenes) {
    engine::BuildList list;
    list.flow = std::move(flow);
    list.scenes = std::move(scenes);
    return list;
}

/// A headless game of every type and service, its world current. Each one is a fresh state, so
/// two of them compare two runs.
class HeadlessGame {
public:
    explicit HeadlessGame(const game::SessionOptions& options = headlessOptions())
        : session(options), world(session.world()), store(session.store()) {
        world.makeCurrent();
    }

    /// Frames of `dt` until `seconds` have passed (rounded to whole frames).
    void simulate(float seconds, float dt = 1 / 60.0f) {
        const long frames = std::lround(seconds / dt);
        for (long i = 0; i < frames; ++i) world.step(dt);
    }

    game::Session session;
    engine::World& world;
    engine::Store& store;
};

/// A facade that records the placements the game asks for, and whether a scene load was
/// already requested at that moment ("LoadingAds after load" against "LoadingAds").
class RecordingAds : public AdsIntegration {
public:
    static constexpr engine::NoFields reflect{}; // records calls only
    static inline std::vector<std::string> calls;

    /// Registered under its own name, its calls forgotten: each fixture does this as it starts.
    static void reset() {
        engine::Registry::get().addOnce<RecordingAds>("TestRecordingAds");
        calls.clear();
    }
    static int count(const std::string& call) {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }

    void LoadingAds() override { note("LoadingAds"); }
    void PausePanelAds() override { note("PausePanelAds"); }
    void CompletePanelAds() override { note("CompletePanelAds"); }
    void FailPanelAds() override { note("FailPanelAds"); }
    void ShowAdmobNative() override { note("ShowAdmobNative"); }
    void RemoveAdmobNative() override { note("RemoveAdmobNative"); }
    void ShowAdmobBannerTopLeft() override { note("ShowAdmobBannerTopLeft"); }
    void RemoveBanners() override { note("RemoveBanners"); }
    void ShowVantaRewardedAd() override { note("ShowVantaRewardedAd"); }

private:
    void note(const std::string& call) { calls.push_back(world().sceneLoadPending() ? call + " after load" : call); }
};

} // namespace test
