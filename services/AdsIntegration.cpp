#include "services/AdsIntegration.h"

void AdsIntegration::Start() {
    instance = this;
    Adloaded = true;
}

void AdsIntegration::reflect(engine::TypeBuilder<AdsIntegration>& t) {
    t.method("LoadingAds", &AdsIntegration::LoadingAds);
    t.method("PausePanelAds", &AdsIntegration::PausePanelAds);
    t.method("CompletePanelAds", &AdsIntegration::CompletePanelAds);
    t.method("FailPanelAds", &AdsIntegration::FailPanelAds);
    t.method("ShowAdmobNative", &AdsIntegration::ShowAdmobNative);
    t.method("RemoveAdmobNative", &AdsIntegration::RemoveAdmobNative);
    t.method("ShowAdmobBannerTopLeft", &AdsIntegration::ShowAdmobBannerTopLeft);
    t.method("RemoveBanners", &AdsIntegration::RemoveBanners);
    t.method("ShowVantaRewardedAd", &AdsIntegration::ShowVantaRewardedAd);
    t.method("GamePlayBanner", &AdsIntegration::GamePlayBanner);
    t.method("ShowAdmobBannerTopCenter", &AdsIntegration::ShowAdmobBannerTopCenter);
    t.method("ShowAdmobBannerTopRight", &AdsIntegration::ShowAdmobBannerTopRight);
    t.method("ShowAdmobannerMiddleLeft", &AdsIntegration::ShowAdmobannerMiddleLeft);
    t.method("ShowAdmobBannerMiddleCenter", &AdsIntegration::ShowAdmobBannerMiddleCenter);
    t.method("ShowAdmobBannerMiddleRight", &AdsIntegration::ShowAdmobBannerMiddleRight);
    t.method("ShowAdmobBannerBottomLeft", &AdsIntegration::ShowAdmobBannerBottomLeft);
    t.method("ShowAdmobBannerBottomCenter", &AdsIntegration::ShowAdmobBannerBottomCenter);
    t.method("ShowAdmobBannerBottomRight", &AdsIntegration::ShowAdmobBannerBottomRight);
    t.method("ShowAdmobInterstitial", &AdsIntegration::ShowAdmobInterstitial);
    t.method("ShowFacebookInterstitial", &AdsIntegration::ShowFacebookInterstitial);
    t.method("ShowVantaInterstitial", &AdsIntegration::ShowVantaInterstitial);
    t.method("ShowAdmobRewardedVideo", &AdsIntegration::ShowAdmobRewardedVideo);
    t.method("ShowFacebookBanner", &AdsIntegration::ShowFacebookBanner);
    t.method("DestroyFacebookBanner", &AdsIntegration::DestroyFacebookBanner);
    t.method("DestroyFacebookInterstitial", &AdsIntegration::DestroyFacebookInterstitial);
    t.method("LoadRewardBasedVideo", &AdsIntegration::LoadRewardBasedVideo);
    t.method("LoadFacebookInterstitial", &AdsIntegration::LoadFacebookInterstitial);
    t.staticField("Instance", &AdsIntegration::instance);
    t.staticField("Adloaded", &AdsIntegration::Adloaded);
}
