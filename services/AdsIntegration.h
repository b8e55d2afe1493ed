#pragma once
// The one component through which the game asks for ads. Callers reach it through Instance() and
// skip their ad step while it is empty:
//
//   if (AdsIntegration* ads = AdsIntegration::Instance()) ads->PausePanelAds();
//
// The placement operations are the whole surface the rest of the game calls; choosing a network
// and talking to it stays behind them. They are virtual so a test can stand in a facade that
// records what was asked of it.

#include "engine/core/ref.h"
#include "engine/core/registry.h"

class AdsIntegration : public engine::Component {
public:
    /// The facade that started last; empty while no facade is present.
    static inline engine::Ref<AdsIntegration> instance;
    static AdsIntegration* Instance() { return instance.get(); }
    /// Armed when a facade starts; the loading-screen ad acts only while it is set.
    static inline bool Adloaded = false;

    void Start() override;

    // --- placements, each called by the game at a fixed moment ---------------------------------------
    virtual void LoadingAds() {}        ///< loading screen, every frame from 5 s on
    virtual void PausePanelAds() {}     ///< level command "pause"
    virtual void CompletePanelAds() {}  ///< level command "complete"
    virtual void FailPanelAds() {}      ///< level command "fail"
    virtual void ShowAdmobNative() {}   ///< start of the loading screen, main menu, level selection
    virtual void RemoveAdmobNative() {} ///< before scene changes and on resume
    virtual void ShowAdmobBannerTopLeft() {}
    virtual void RemoveBanners() {}
    virtual void ShowVantaRewardedAd() {} ///< vehicle selection's watch-video button
    virtual void GamePlayBanner() {}      ///< no caller in code; for a button binding

    // --- further operations -------------------------------------------------------------------------
    virtual void ShowAdmobBannerTopCenter() {}
    virtual void ShowAdmobBannerTopRight() {}
    virtual void ShowAdmobannerMiddleLeft() {}
    virtual void ShowAdmobBannerMiddleCenter() {}
    virtual void ShowAdmobBannerMiddleRight() {}
    virtual void ShowAdmobBannerBottomLeft() {}
    virtual void ShowAdmobBannerBottomCenter() {}
    virtual void ShowAdmobBannerBottomRight() {}
    virtual void ShowAdmobInterstitial() {}
    virtual void ShowFacebookInterstitial() {}
    virtual void ShowVantaInterstitial() {}
    virtual void ShowAdmobRewardedVideo() {}
    virtual void ShowFacebookBanner() {}
    virtual void DestroyFacebookBanner() {}
    virtual void DestroyFacebookInterstitial() {}
    virtual void LoadRewardBasedVideo() {}
    virtual void LoadFacebookInterstitial() {}

    static void reflect(engine::TypeBuilder<AdsIntegration>& t);
};
