#pragma once
// Stand-in for the game's video ad network SDK (the facade's "Vanta_Ads_Id"): placements of
// full-screen videos that the network loads by itself once initialised, and again after every
// show or failed load (after loadDelay), so the game only asks whether one is ready.
//
// Placements: "video", the default one (an interstitial video the player may skip), and
// "rewardedVideo" (a rewarded video); setPlacements changes the list before initialize. A video
// plays for showSeconds and then ends as the reward result says (Finished by default); the
// player's close box ends it as Skipped. A show that cannot happen (not initialised, unknown
// or not ready placement, reward result Failed) reports Failed without showing anything. The
// result callback is delivered from the network's frame step, never inside show().

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/ad_network.h"
#include "engine/platform/callback.h"

namespace engine {

class VideoAdNetwork : public AdNetwork {
public:
    using ResultCallback = Callback<ShowResult>;
    static constexpr const char* kDefaultPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    VideoAdNetwork(World& world, PlatformOverlays& overlays);
    ~VideoAdNetwork() override;

    /// The network of the current world (null without one).
    static VideoAdNetwork* get();

    // --- the SDK ------------------------------------------------------------------------------
    /// Starts loading every placement. Later calls change nothing.
    void initialize(std::string_view gameId, bool testMode);
    bool isInitialized() const { return initialized_; }
    bool testMode() const { return testMode_; }
    const std::string& gameId() const { return gameId_; }

    bool isReady() const { return isReady(defaultPlacement_); }
    bool isReady(std::string_view placementId) const;
    /// The default placement; its outcome is not reported.
    void show() { show(defaultPlacement_, {}); }
    void show(std::string_view placementId, ResultCallback onResult);

    // --- set-up and what tests read -------------------------------------------------------------
    /// The placements and which one is the default; before initialize (ignored after).
    void setPlacements(std::vector<std::string> placements, std::string defaultPlacement);
    const std::string& defaultPlacement() const { return defaultPlacement_; }
    /// The overlay of the video on screen, else 0.
    uint32_t showingOverlay() const { return showing_.overlay; }

protected:
    void collectLoads(std::vector<AdLoad*>& out) override;
    void loadFinished(AdLoad& ad) override;
    void advance() override;
    void overlayEnded(uint32_t id, OverlayEnd how) override;

private:
    struct Placement {
        AdLoad load;
        bool retrying = false; ///< failed to load: loads again at retryAt
        double retryAt = 0;
    };
    struct Showing {
        uint32_t overlay = 0;
        std::string placement;
        ShowResult outcome = ShowResult::Finished; // how it ends when nobody skips it
        ResultCallback onResult;
    };
    const Placement* find(std::string_view id) const;
    Placement* find(std::string_view id);
    void report(ResultCallback onResult, ShowResult result);

    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    std::vector<std::string> names_{kDefaultPlacement, kRewardedPlacement};
    std::string defaultPlacement_ = kDefaultPlacement;
    std::vector<Placement> placements_; // parallel to names_, filled by initialize
    Showing showing_;
};

} // namespace engine
