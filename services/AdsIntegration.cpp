/*
 * Puts three ad networks behind one component, so that a screen can ask for a placement and leave
 * the choice of network to this code. Awake starts the networks and requests the first ads; Start
 * makes the running object the shared instance and arms Adloaded, which lets LoadingAds act once.
 * Answers come back through callbacks that set state such as isLoaded and didClose, which later
 * calls consult. The networks are looked up as world services at each use and may be absent, in
 * which case requests to them are skipped.
 */
#include "services/AdsIntegration.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/banner_ad_network.h"
#include "engine/store/prefs.h"
#include "shared/progress_keys.h"

using engine::AudienceBannerPosition;
using engine::AudienceNetwork;
using engine::BannerAdNetwork;
using engine::Debug;
using engine::VideoAdNetwork;

namespace {
// Instance names are the handles for removal: an ad is taken down by the name it was shown under.
// The native box has its own name, so it and the banner can be shown and removed independently.
constexpr const char* kBannerInstance = "defaultBanner";
constexpr const char* kNativeInstance = "defaultNativeBanner";
constexpr const char* kRewardedPlacement = "rewardedVideo";
// These event names are compared as exact text in OnBannerEvent and OnrewardedVideoEvent; an event
// with another spelling triggers no action.
constexpr const char* kAdLoaded = "onAdLoaded";
constexpr const char* kAdFailedToLoad = "onAdFailedToLoad";
constexpr const char* kRewardedCompleted = "onRewardedVideoCompleted";
constexpr engine::AdSize kNativeSize{280, 220};
constexpr float kFacebookBannerX = 0, kFacebookBannerY = 100; // px from the top-left corner

/// A call of one of the facade's own methods, skipped once the facade is gone.
template <class... Args, class F>
engine::Callback<Args...> bound(AdsIntegration& self, F fn) {
    // The callback captures a Ref, not a raw pointer, because a network may answer after the
    // component is destroyed; ref.get() then yields null and the answer is dropped. The caller
    // names Args and F is deduced, so bound<>() makes a callback without arguments.
    engine::Ref<AdsIntegration> ref(self);
    return engine::Callback<Args...>(self, [ref, fn](Args... args) {
        if (AdsIntegration* ads = ref.get()) fn(*ads, args...);
    });
}
} // namespace

// --- lifecycle -----------------------------------------------------------------------------------

void AdsIntegration::Awake() {
    // Registered on load, not only on start: the screen the facade arrives with asks for its
    // native box in its own Start, which may run before this one. A second copy of the kept
    // object (the loading scene entered again) loads too, but is removed before it starts: it
    // must not take the place of the live facade.
    if (!instance) {
        instance = this;
        Adloaded = true;
    }
    // The network is initialised before the first request. The interstitial is asked for this
    // early because ShowAdmobInterstitial shows only one that is already ready.
    if (BannerAdNetwork* admob = world().service<BannerAdNetwork>()) {
        admob->initialize(Admob_App_Id);
        admob->loadInterstitial(Admob_Interstitial_Id);
    }
    LoadRewardBasedVideo();
    LoadFacebookInterstitial();
    if (VideoAdNetwork* video = world().service<VideoAdNetwork>()) video->initialize(Vanta_Ads_Id, true);
    if (engine::Platform* platform = world().service<engine::Platform>())
        platform->addScreenListener(bound<int, int>(*this, [](AdsIntegration& a, int, int) { a.onLayoutChanged(); }));
}

// Unlike Awake, this overwrites instance, since a surplus copy is removed before it gets as far as
// starting. Start also arms Adloaded again if a LoadingAds call between Awake and here has used it
// up.
void AdsIntegration::Start() {
    instance = this;
    Adloaded = true;
}

// Puts the first-time branch of LoadingAds back in force for the next run. A run that ends without
// this callback leaves the stored value as it was, normally 1, and the next run then goes straight
// to the other branches.
void AdsIntegration::OnApplicationQuit() { engine::Prefs::SetInt(keys::FirstTime, 0); }

// --- placements ------------------------------------------------------------------------------------

void AdsIntegration::LoadingAds() {
    // One attempt per arming: the flag is cleared at the end even if no network had an ad ready,
    // so further calls return here until it is set again.
    if (!Adloaded) return;
    // A FirstTime of 0 or no stored value selects the video network. After that the order is the
    // audience network if interstitialDemoLoaded is set, then the banner network if its ad is
    // ready, then video again.
    if (engine::Prefs::GetInt(keys::FirstTime, 0) <= 0) {
        ShowVantaInterstitial();
        engine::Prefs::SetInt(keys::FirstTime, 1);
    } else if (interstitialDemoLoaded) {
        ShowFacebookInterstitial();
    } else if (BannerAdNetwork* admob = world().service<BannerAdNetwork>(); admob && admob->isInterstitialReady()) {
        ShowAdmobInterstitial();
    } else {
        ShowVantaInterstitial();
    }
    Adloaded = false;
}

// The shared sequence of the three panels. The native box goes up and the banner comes down, then
// one interstitial is tried: video if ready, else the banner network's if ready, else the audience
// network's, which only logs when none is loaded.
void AdsIntegration::panelAds() {
    ShowAdmobNative();
    RemoveBanners();
    VideoAdNetwork* video = world().service<VideoAdNetwork>();
    BannerAdNetwork* admob = world().service<BannerAdNetwork>();
    if (video && video->isReady()) ShowVantaInterstitial();
    else if (admob && admob->isInterstitialReady()) ShowAdmobInterstitial();
    else ShowFacebookInterstitial();
}

// These three wrappers are the registered entry points; panelAds itself is not in reflect, so it
// cannot be reached by name.
void AdsIntegration::PausePanelAds() { panelAds(); }
void AdsIntegration::CompletePanelAds() { panelAds(); }
void AdsIntegration::FailPanelAds() { panelAds(); }

// --- interstitials ---------------------------------------------------------------------------------

void AdsIntegration::ShowVantaInterstitial() {
    VideoAdNetwork* video = world().service<VideoAdNetwork>();
    if (video && video->isReady()) video->show();
}

void AdsIntegration::ShowAdmobInterstitial() {
    BannerAdNetwork* admob = world().service<BannerAdNetwork>();
    if (!admob || !admob->isInterstitialReady()) return;
    admob->showInterstitial();
    // Requests the next ad straight away so that a later call can find one ready; apart from
    // Awake, nothing else here loads it.
    admob->loadInterstitial(Admob_Interstitial_Id);
}

void AdsIntegration::ShowFacebookInterstitial() {
    if (isLoaded) {
        interstitialAd.show();
        // One load pays for one show. Further calls only log until LoadFacebookInterstitial runs
        // again and its didLoad sets the flag.
        isLoaded = false;
    } else {
        Debug::Log("Ad not loaded. Click load to request an ad.");
    }
}

void AdsIntegration::LoadFacebookInterstitial() {
    AudienceNetwork* audience = world().service<AudienceNetwork>();
    if (!audience) return;
    interstitialAd = audience->createInterstitial(Facebook_Interstitial_Id);
    interstitialAd.registerWith(gameObject());
    engine::AudienceInterstitialCallbacks c;
    c.didLoad = bound<>(*this, [](AdsIntegration& a) {
        Debug::Log("Interstitial ad loaded.");
        a.isLoaded = true;
        // Reset with each loaded ad, so that screenDestroyed can tell an ad that was closed
        // normally from one whose screen went away first.
        a.didClose = false;
    });
    c.didFail = bound<const std::string&>(*this, [](AdsIntegration&, const std::string& error) {
        Debug::Log("Interstitial ad failed to load with error: " + error);
    });
    c.willLogImpression = bound<>(*this, [](AdsIntegration&) { Debug::Log("Interstitial ad logged impression."); });
    c.didClick = bound<>(*this, [](AdsIntegration&) { Debug::Log("Interstitial ad clicked."); });
    c.didClose = bound<>(*this, [](AdsIntegration& a) {
        Debug::Log("Interstitial ad did close.");
        a.didClose = true;
        // The ad has been used, so its handle is given back here; the next one is created afresh
        // by LoadFacebookInterstitial.
        a.interstitialAd.release();
    });
    c.screenDestroyed = bound<>(*this, [](AdsIntegration& a) {
        if (a.didClose) return;
        Debug::Log("Interstitial activity destroyed without being closed first.");
        Debug::Log("Game should resume.");
    });
    // The callbacks go in before load(), so that even an immediate answer finds its handler.
    interstitialAd.setCallbacks(std::move(c));
    interstitialAd.load();
}

void AdsIntegration::DestroyFacebookInterstitial() {
    interstitialAd.release(); // nothing when it was never made or is already released
    Debug::Log("InterstitialAdTest was destroyed!");
}

// --- banner network banners ------------------------------------------------------------------------

void AdsIntegration::showAdmobBanner(engine::AdPosition position) {
    // All nine position methods come through here with the same instance name, which is why
    // RemoveBanners needs no position.
    if (BannerAdNetwork* admob = world().service<BannerAdNetwork>())
        admob->showBannerRelative(Admob_Banner_Id, engine::AdSize::banner(), position, 0, kBannerInstance);
}

void AdsIntegration::ShowAdmobBannerTopLeft() { showAdmobBanner(engine::AdPosition::TopLeft); }
void AdsIntegration::ShowAdmobBannerTopCenter() { showAdmobBanner(engine::AdPosition::TopCenter); }
void AdsIntegration::ShowAdmobBannerTopRight() { showAdmobBanner(engine::AdPosition::TopRight); }
void AdsIntegration::ShowAdmobannerMiddleLeft() { showAdmobBanner(engine::AdPosition::MiddleLeft); }
void AdsIntegration::ShowAdmobBannerMiddleCenter() { showAdmobBanner(engine::AdPosition::MiddleCenter); }
void AdsIntegration::ShowAdmobBannerMiddleRight() { showAdmobBanner(engine::AdPosition::MiddleRight); }
void AdsIntegration::ShowAdmobBannerBottomLeft() { showAdmobBanner(engine::AdPosition::BottomLeft); }
void AdsIntegration::ShowAdmobBannerBottomCenter() { showAdmobBanner(engine::AdPosition::BottomCenter); }
void AdsIntegration::ShowAdmobBannerBottomRight() { showAdmobBanner(engine::AdPosition::BottomRight); }

void AdsIntegration::RemoveBanners() {
    if (BannerAdNetwork* admob = world().service<BannerAdNetwork>()) admob->removeBanner(kBannerInstance);
}

void AdsIntegration::ShowAdmobNative() {
    if (BannerAdNetwork* admob = world().service<BannerAdNetwork>())
        admob->showNativeBannerRelative(Admob_Native_Id, kNativeSize, engine::AdPosition::TopLeft, 0, kNativeInstance);
}

void AdsIntegration::RemoveAdmobNative() {
    if (BannerAdNetwork* admob = world().service<BannerAdNetwork>()) admob->removeNativeBanner(kNativeInstance);
}

// Only subscribes and requests no banner. What is shown is decided in OnBannerEvent when an event
// arrives.
void AdsIntegration::GamePlayBanner() {
    if (BannerAdNetwork* admob = world().service<BannerAdNetwork>())
        admob->subscribeBannerEvents(BannerAdNetwork::EventHandler::member(*this, &AdsIntegration::OnBannerEvent));
}

// Turns the banner network's answers into a choice: after a load the banner is shown at the top
// centre, whatever position was asked for before, and after a failure the audience network's
// banner is shown instead. Other events are only logged.
void AdsIntegration::OnBannerEvent(const std::string& eventName, const std::string& msg) {
    Debug::Log("handler onAdmobEvent---" + eventName + "   " + msg);
    if (eventName == kAdLoaded) ShowAdmobBannerTopCenter();
    else if (eventName == kAdFailedToLoad) ShowFacebookBanner();
}

// --- audience network banner view ------------------------------------------------------------------

void AdsIntegration::ShowFacebookBanner() {
    AudienceNetwork* audience = world().service<AudienceNetwork>();
    if (!audience) return;
    adView.release(); // the previous view, if any
    adView = audience->createBannerView(Facebook_Banner_Id, engine::AudienceBannerSize::Height50);
    adView.registerWith(gameObject());
    // This is the place used after a rotation, not where the view first appears: didLoad shows it
    // at x 0, y 100 pixels.
    currentAdViewPosition = AudienceBannerPosition::Top;
    engine::AudienceBannerCallbacks c;
    c.didLoad = bound<>(*this, [](AdsIntegration& a) {
        // Remembered at the moment of showing, so that onLayoutChanged can tell a rotation from
        // other size changes.
        a.currentScreenOrientation = engine::Platform::orientation();
        a.adView.show(kFacebookBannerX, kFacebookBannerY);
    });
    adView.setCallbacks(std::move(c)); // load failures, impressions and clicks are ignored
    adView.load();
}

void AdsIntegration::onLayoutChanged() {
    // A released view answers every call with nothing, so a view destroyed earlier is harmless.
    if (!adView.live()) return;
    const engine::ScreenOrientation now = engine::Platform::orientation();
    // A size change that keeps the orientation ends here. After a turn from portrait to landscape
    // the view moves from its pixel position to currentAdViewPosition, and storing the new
    // orientation keeps the next notice from repeating the move.
    if (now == currentScreenOrientation) return;
    SetAdViewPosition(currentAdViewPosition);
    currentScreenOrientation = now;
}

void AdsIntegration::SetAdViewPosition(AudienceBannerPosition position) {
    // Only the two docked positions are accepted. Any other value leaves both the view and
    // currentAdViewPosition as they were, so a later rotation still has a usable place to go to.
    if (position != AudienceBannerPosition::Top && position != AudienceBannerPosition::Bottom) return;
    adView.show(position);
    currentAdViewPosition = position;
}

void AdsIntegration::DestroyFacebookBanner() {
    adView.release();
    Debug::Log("AdViewTest was destroyed!");
}

// --- rewarded videos -------------------------------------------------------------------------------

void AdsIntegration::ShowVantaRewardedAd() {
    VideoAdNetwork* video = world().service<VideoAdNetwork>();
    // With no video ready, nothing is shown and no callback is handed over, so this request never
    // reaches HandleShowResult and the screen is not told.
    if (!video || !video->isReady(kRewardedPlacement)) return;
    video->show(kRewardedPlacement, VideoAdNetwork::ResultCallback::member(*this, &AdsIntegration::HandleShowResult));
}

void AdsIntegration::HandleShowResult(engine::ShowResult result) {
    // Null when no screen is set or when the object is not a RewardedVideoScreen. The panel calls
    // are then left out, but a finished video still earns its coins.
    auto* screen = dynamic_cast<RewardedVideoScreen*>(rewardedVideoScreen.get());
    switch (result) {
    case engine::ShowResult::Failed:
        Debug::LogError("The ad failed to be shown.");
        if (screen) {
            screen->removeVideoPanel();
            screen->showNoVideoPanel();
        }
        break;
    case engine::ShowResult::Skipped: Debug::Log("The ad was skipped before reaching the end."); break;
    case engine::ShowResult::Finished:
        Debug::Log("The ad was successfully shown.");
        progress::awardCoins(kRewardCoins, progress::CoinSource::Ad); // saturates like every award
        if (screen) screen->removeVideoPanel();
        break;
    }
}

void AdsIntegration::LoadRewardBasedVideo() {
    BannerAdNetwork* admob = world().service<BannerAdNetwork>();
    if (!admob) return;
    admob->loadRewardedVideo(Admob_Rewarded_Id);
    admob->subscribeRewardedVideoEvents(
        BannerAdNetwork::EventHandler::member(*this, &AdsIntegration::OnrewardedVideoEvent));
}

// This path pays no coins: its completion event ends in OnrewardedVideoEvent, which only logs,
// while coins come from ShowVantaRewardedAd through HandleShowResult. It does not request another
// video either; that takes a call of LoadRewardBasedVideo.
void AdsIntegration::ShowAdmobRewardedVideo() {
    BannerAdNetwork* admob = world().service<BannerAdNetwork>();
    if (admob && admob->isRewardedVideoReady()) admob->showRewardedVideo();
}

void AdsIntegration::OnrewardedVideoEvent(const std::string& eventName, const std::string&) {
    if (eventName == kRewardedCompleted) Debug::Log("Reward Player Here"); // no reward for this video
}

// --- registry ----------------------------------------------------------------------------------------

void AdsIntegration::reflect(engine::TypeBuilder<AdsIntegration>& t) {
    // The strings are the registered names and need not match the member: "Instance" stands for
    // instance. When a C++ member is renamed its string should stay, because whatever looks it up
    // by name depends on that text.
    t.field("Admob_App_Id", &AdsIntegration::Admob_App_Id);
    t.field("Admob_Banner_Id", &AdsIntegration::Admob_Banner_Id);
    t.field("Admob_Interstitial_Id", &AdsIntegration::Admob_Interstitial_Id);
    t.field("Admob_Rewarded_Id", &AdsIntegration::Admob_Rewarded_Id);
    t.field("Admob_Native_Id", &AdsIntegration::Admob_Native_Id);
    t.field("Facebook_Banner_Id", &AdsIntegration::Facebook_Banner_Id);
    t.field("Facebook_Interstitial_Id", &AdsIntegration::Facebook_Interstitial_Id);
    t.field("isLoaded", &AdsIntegration::isLoaded);
    t.field("didClose", &AdsIntegration::didClose);
    t.field("Vanta_Ads_Id", &AdsIntegration::Vanta_Ads_Id);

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
    // Static fields, because one value is shared by all copies of the component, including a
    // surplus one that is about to be removed.
    t.staticField("Instance", &AdsIntegration::instance);
    t.staticField("Adloaded", &AdsIntegration::Adloaded);
    t.staticField("interstitialDemoLoaded", &AdsIntegration::interstitialDemoLoaded);
}
