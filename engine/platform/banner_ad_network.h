#pragma once
// Stand-in for the game's main ad network SDK (the facade's "Admob_*" settings): banners at nine
// screen positions and native boxes by instance name, one interstitial and one rewarded video.
//
// Events go to the subscribed handlers as (event name, message):
//   banners:         "onAdLoaded" (message: instance name), "onAdFailedToLoad" (message: the
//                    reason), "onAdClicked" (instance name). Native boxes report no events.
//   rewarded videos: "onRewardedVideoLoaded" (unit id), "onRewardedVideoFailedToLoad" (reason),
//                    "onRewardedVideoStarted", "onRewardedVideoCompleted" (message: the reward,
//                    "1"), "onRewardedVideoClosed", "onRewardedVideoFailedToShow".
//
// A banner shown again under an instance name that already holds a loaded banner of the same
// unit only moves (no new load, no new event), so a handler that shows a banner on
// "onAdLoaded" does not start an endless chain. A banner that finds no fill reports
// "onAdFailedToLoad" and is gone; nothing is retried without a new show.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/ad_network.h"
#include "engine/platform/callback.h"

namespace engine {

class BannerAdNetwork : public AdNetwork {
public:
    using EventHandler = Callback<const std::string&, const std::string&>;

    static constexpr const char* kAdLoaded = "onAdLoaded";
    static constexpr const char* kAdFailedToLoad = "onAdFailedToLoad";
    static constexpr const char* kAdClicked = "onAdClicked";
    static constexpr const char* kRewardedLoaded = "onRewardedVideoLoaded";
    static constexpr const char* kRewardedFailedToLoad = "onRewardedVideoFailedToLoad";
    static constexpr const char* kRewardedStarted = "onRewardedVideoStarted";
    static constexpr const char* kRewardedCompleted = "onRewardedVideoCompleted";
    static constexpr const char* kRewardedClosed = "onRewardedVideoClosed";
    static constexpr const char* kRewardedFailedToShow = "onRewardedVideoFailedToShow";
    static constexpr const char* kNoFill = "No fill";

    BannerAdNetwork(World& world, PlatformOverlays& overlays);
    ~BannerAdNetwork() override;

    /// The network of the current world (null without one).
    static BannerAdNetwork* get();

    // --- the SDK ------------------------------------------------------------------------------
    /// Loads work before this too; it records the application id.
    void initialize(std::string_view appId);
    bool initialized() const { return initialized_; }
    const std::string& appId() const { return appId_; }

    void loadInterstitial(std::string_view unitId);
    /// Loaded, and the screen's pacing lets a full-screen ad up now.
    bool isInterstitialReady() const { return interstitial_.ready() && overlays_.fullScreenAdAllowed(); }
    /// Full screen until the player closes it. Does nothing unless ready; the ad is used up.
    void showInterstitial();

    void loadRewardedVideo(std::string_view unitId);
    bool isRewardedVideoReady() const { return rewarded_.ready(); }
    /// Plays for showSeconds (see AdNetwork) unless skipped. Does nothing unless ready.
    void showRewardedVideo();

    /// Loads a banner and, once loaded, shows it at `position`, `marginY` pixels away from its
    /// top or bottom edge, until removed.
    void showBannerRelative(std::string_view unitId, AdSize size, AdPosition position, int marginY,
                            std::string_view instanceName);
    void removeBanner(std::string_view instanceName);
    void showNativeBannerRelative(std::string_view unitId, AdSize size, AdPosition position, int marginY,
                                  std::string_view instanceName);
    void removeNativeBanner(std::string_view instanceName);

    void subscribeBannerEvents(EventHandler handler);
    void subscribeRewardedVideoEvents(EventHandler handler);

    // --- what tests and tools read ------------------------------------------------------------
    struct Banner {
        std::string instanceName;
        AdSize size;
        AdPosition position = AdPosition::TopLeft;
        int marginY = 0;
        bool native = false;
        AdLoad load;
        uint32_t overlay = 0; ///< on screen while non-zero
        bool gone = false;    ///< removed or failed; swept at the next frame step
    };
    /// The live banner (or native box) of that instance name, or null.
    const Banner* banner(std::string_view instanceName, bool native = false) const;
    uint32_t interstitialOverlay() const { return interstitialOverlay_; }
    uint32_t rewardedOverlay() const { return rewardedOverlay_; }

protected:
    void collectLoads(std::vector<AdLoad*>& out) override;
    void loadFinished(AdLoad& ad) override;
    void advance() override;
    void overlayEnded(uint32_t id, OverlayEnd how) override;
    void overlayClicked(uint32_t id) override;

private:
    Banner* findBanner(std::string_view instanceName, bool native);
    void showRelative(std::string_view unitId, AdSize size, AdPosition position, int marginY,
                      std::string_view instanceName, bool native);
    void remove(std::string_view instanceName, bool native);
    static OverlayPlacement placementOf(const Banner& b);
    void emit(std::vector<EventHandler>& handlers, std::string name, std::string message);

    bool initialized_ = false;
    std::string appId_;
    AdLoad interstitial_, rewarded_;
    uint32_t interstitialOverlay_ = 0, rewardedOverlay_ = 0;
    ShowResult rewardedOutcome_ = ShowResult::Finished; // how the video on screen ends by itself
    std::vector<std::unique_ptr<Banner>> banners_;
    std::vector<EventHandler> bannerHandlers_, rewardedHandlers_;
};

} // namespace engine
