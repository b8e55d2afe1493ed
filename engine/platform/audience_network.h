#pragma once
// Stand-in for the game's second ad network SDK (the facade's "Facebook_*" settings): banner
// views and interstitials, each an object the game creates, registers with a scene object, gives
// its callbacks, loads, shows and releases.
//
// The game holds them through handles (AudienceBannerView, AudienceInterstitial): cheap to copy,
// empty by default, and harmless after release or after the world is gone (every call then does
// nothing and live() is false). Callbacks are delivered from the network's frame step and only
// while the ad is live, its registered scene object (if any) still exists and the callback's own
// owner (see Callback) still exists. An ad whose registered object is destroyed is released.
//
// Banner: load -> "did load" or "did fail" (error text); the first show -> "will log
// impression"; a tap on it -> "did click". Interstitial: the same, shown full screen until the
// player closes it -> "did close", then "screen destroyed"; taken away by the system without a
// close -> only "screen destroyed".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/callback.h"

namespace engine {

enum class AudienceBannerSize {
    Height50,     ///< the screen's width x 50
    Height90,     ///< the screen's width x 90
    Rectangle250, ///< 300 x 250
};

/// Where a banner view was last put. Custom: at a point.
enum class AudienceBannerPosition { Custom = 0, Top = 1, Bottom = 2 };

struct AudienceBannerCallbacks {
    Callback<> didLoad;
    Callback<const std::string&> didFail; ///< the error text
    Callback<> willLogImpression;
    Callback<> didClick;
};

struct AudienceInterstitialCallbacks {
    Callback<> didLoad;
    Callback<const std::string&> didFail;
    Callback<> willLogImpression;
    Callback<> didClick;
    Callback<> didClose;
    Callback<> screenDestroyed;
};

class AudienceNetwork;

namespace detail {

struct AudienceAd : std::enable_shared_from_this<AudienceAd> {
    AudienceNetwork* network = nullptr;
    bool interstitial = false;
    std::string placementId;
    AudienceBannerSize size = AudienceBannerSize::Height50;
    Ref<GameObject> registered;
    bool hasRegistered = false;
    AudienceBannerCallbacks bannerCallbacks;
    AudienceInterstitialCallbacks interstitialCallbacks;
    AdLoad load;
    bool impressionLogged = false;
    uint32_t overlay = 0;
    AudienceBannerPosition position = AudienceBannerPosition::Custom;
    bool released = false;
};

/// What both handles share.
class AudienceHandle {
public:
    /// Created and not released, and its network still exists.
    bool live() const;
    explicit operator bool() const { return live(); }
    /// Never held an ad.
    bool empty() const { return !held_; }
    /// Ties the ad to `owner`: no callbacks once it is destroyed, and the ad is released.
    void registerWith(GameObject& owner);
    void load();
    /// Loaded and ready to show.
    bool isLoaded() const;
    /// The ad's overlay while it is on screen, else 0.
    uint32_t overlay() const;
    const std::string& placementId() const;
    /// Takes it off the screen and frees it; no callback is made after this.
    void release();

protected:
    AudienceHandle() = default;
    explicit AudienceHandle(std::shared_ptr<AudienceAd> ad) : ad_(ad), held_(true) {}
    std::shared_ptr<AudienceAd> lock() const;

private:
    std::weak_ptr<AudienceAd> ad_;
    bool held_ = false;
};

} // namespace detail

class AudienceBannerView : public detail::AudienceHandle {
public:
    AudienceBannerView() = default;
    void setCallbacks(AudienceBannerCallbacks callbacks);
    /// At the top or bottom edge, full width. Custom does nothing. Only once loaded.
    void show(AudienceBannerPosition position);
    /// With its top-left corner x pixels from the left and y pixels below the top.
    void show(float x, float y);

private:
    friend class AudienceNetwork;
    using AudienceHandle::AudienceHandle;
};

class AudienceInterstitial : public detail::AudienceHandle {
public:
    AudienceInterstitial() = default;
    void setCallbacks(AudienceInterstitialCallbacks callbacks);
    /// Full screen until closed; false (and nothing shown) unless loaded. Each load shows once.
    bool show();

private:
    friend class AudienceNetwork;
    using AudienceHandle::AudienceHandle;
};

class AudienceNetwork : public AdNetwork {
public:
    static constexpr const char* kNoFill = "No fill";

    AudienceNetwork(World& world, PlatformOverlays& overlays);
    ~AudienceNetwork() override;

    /// The network of the current world (null without one).
    static AudienceNetwork* get();

    AudienceBannerView createBannerView(std::string_view placementId, AudienceBannerSize size);
    AudienceInterstitial createInterstitial(std::string_view placementId);

    /// Ads created and not released (tests).
    size_t liveAds() const;

    // Used by the handles.
    void loadAd(detail::AudienceAd& ad);
    void showBanner(detail::AudienceAd& ad, const OverlayPlacement& placement, AudienceBannerPosition position);
    bool showInterstitial(detail::AudienceAd& ad);
    void releaseAd(detail::AudienceAd& ad);
    static OverlayPlacement bannerPlacement(const detail::AudienceAd& ad, AudienceBannerPosition position, float x = 0,
                                            float y = 0);

protected:
    void collectLoads(std::vector<AdLoad*>& out) override;
    void loadFinished(AdLoad& ad) override;
    void advance() override;
    void overlayEnded(uint32_t id, OverlayEnd how) override;
    void overlayClicked(uint32_t id) override;

private:
    using AdPtr = std::shared_ptr<detail::AudienceAd>;
    AdPtr create(std::string_view placementId, bool interstitial);
    detail::AudienceAd* byOverlay(uint32_t id);
    /// Queues one of `ad`'s callbacks (`pick`, a member of its callbacks struct); looked up when
    /// it is delivered.
    template <class Pick, class... Args>
    void notify(detail::AudienceAd& ad, Pick pick, Args... args);

    std::vector<AdPtr> ads_;
};

} // namespace engine
