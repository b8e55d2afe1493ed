#pragma once
// The one component through which the game asks for ads. Callers reach it through Instance() and
// skip their ad step while it is empty:
//
//   if (AdsIntegration* ads = AdsIntegration::Instance()) ads->PausePanelAds();
//
// The placement operations are the whole surface the rest of the game calls; choosing a network
// and talking to it stays behind them. They are virtual so a test can stand in a facade that
// records what was asked of it.
//
// Three networks sit behind it (engine/platform, docs/platform.md): the banner network
// ("Admob_*" ids: banners at nine positions, a native box, an interstitial, a rewarded video),
// the audience network ("Facebook_*" ids: a banner view and an interstitial) and the video
// network ("Vanta_Ads_Id": an interstitial video and the rewarded video that pays 500 coins).
// Every id is a scene setting with no default; none is ever written to the log. The networks are
// looked up in the world at each call, so a world without them (a bare test world) only skips
// the ad, and no pointer to a network is kept.
//
// The facade does not keep its own object across scene loads: the scene puts it on the loading
// scene's kept object, so Instance is set before any screen asks for an ad.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/platform/audience_network.h"
#include "engine/platform/platform.h"
#include "engine/platform/video_ad_network.h"

/// A screen that offers the rewarded video and is told how it ended (the vehicle selection).
/// The facade knows it only through this, so services/ needs no screen's header.
class RewardedVideoScreen {
public:
    virtual void removeVideoPanel() = 0; ///< the video ended: the offer goes
    virtual void showNoVideoPanel() = 0; ///< no video could be shown

protected:
    ~RewardedVideoScreen() = default;
};

class AdsIntegration : public engine::Component {
public:
    static constexpr int kRewardCoins = 500; ///< coins for a rewarded video watched to its end

    /// The screen told how a rewarded video ended: a component that is a RewardedVideoScreen,
    /// which sets itself as it starts. It reads empty once that screen is gone (left while the
    /// video played), and then only the coins and the log follow.
    static inline engine::Ref<engine::Component> rewardedVideoScreen;

    /// The facade that started last; empty while no facade is present.
    static inline engine::Ref<AdsIntegration> instance;
    static AdsIntegration* Instance() { return instance.get(); }

    // --- settings (scene data); no id has a default ---------------------------------------------
    std::string Admob_App_Id;
    std::string Admob_Banner_Id;
    std::string Admob_Interstitial_Id;
    std::string Admob_Rewarded_Id;
    std::string Admob_Native_Id;
    std::string Facebook_Banner_Id;
    std::string Facebook_Interstitial_Id;

    // --- the audience network's ads ----------------------------------------------------------------
    engine::AudienceBannerView adView; ///< the current banner view; empty or released when none
    engine::AudienceBannerPosition currentAdViewPosition = engine::AudienceBannerPosition::Custom;
    engine::ScreenOrientation currentScreenOrientation = engine::ScreenOrientation::Landscape;
    engine::AudienceInterstitial interstitialAd;
    bool isLoaded = false; ///< the interstitial has loaded and has not been shown yet
    bool didClose = false; ///< the interstitial was closed by the player

    std::string Vanta_Ads_Id;

    /// Armed when a facade starts; the loading-screen ad acts only while it is set.
    static inline bool Adloaded = false;

    /// The loaded flag of the audience network's interstitial demonstration screen, which the
    /// loading-screen ad tries first. No component of this game sets it, so it stays false and
    /// the loading screen goes on to the banner network and the video network.
    static inline bool interstitialDemoLoaded = false;

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

    // --- placements, each called by the game at a fixed moment ---------------------------------------
    virtual void LoadingAds();        ///< loading screen, every frame from 5 s on
    virtual void PausePanelAds();     ///< level command "pause"
    virtual void CompletePanelAds();  ///< level command "complete"
    virtual void FailPanelAds();      ///< level command "fail"
    virtual void ShowAdmobNative();   ///< start of the loading screen, main menu, level selection
    virtual void RemoveAdmobNative(); ///< before scene changes and on resume
    virtual void ShowAdmobBannerTopLeft();
    virtual void RemoveBanners();
    virtual void ShowVantaRewardedAd(); ///< vehicle selection's watch-video button
    virtual void GamePlayBanner();      ///< no caller in code; for a button binding

    // --- further operations -------------------------------------------------------------------------
    virtual void ShowAdmobBannerTopCenter();
    virtual void ShowAdmobBannerTopRight();
    virtual void ShowAdmobannerMiddleLeft();
    virtual void ShowAdmobBannerMiddleCenter();
    virtual void ShowAdmobBannerMiddleRight();
    virtual void ShowAdmobBannerBottomLeft();
    virtual void ShowAdmobBannerBottomCenter();
    virtual void ShowAdmobBannerBottomRight();
    virtual void ShowAdmobInterstitial();
    virtual void ShowFacebookInterstitial();
    virtual void ShowVantaInterstitial();
    virtual void ShowAdmobRewardedVideo();
    virtual void ShowFacebookBanner();
    virtual void DestroyFacebookBanner();
    virtual void DestroyFacebookInterstitial();
    virtual void LoadRewardBasedVideo();
    virtual void LoadFacebookInterstitial();
    /// Top or bottom: puts the banner view there and remembers it. Custom does nothing.
    virtual void SetAdViewPosition(engine::AudienceBannerPosition position);

    // --- what the networks call back (main thread, from their frame step) --------------------------
    void OnrewardedVideoEvent(const std::string& eventName, const std::string& msg);
    void OnBannerEvent(const std::string& eventName, const std::string& msg);
    /// The video network's outcome of a rewarded video: failed 0, skipped 1, finished 2.
    void HandleShowResult(engine::ShowResult result);

    static void reflect(engine::TypeBuilder<AdsIntegration>& t);

private:
    void panelAds();
    void showAdmobBanner(engine::AdPosition position);
    void onLayoutChanged();
};
