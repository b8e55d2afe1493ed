// The ad facade against the platform's ad network stand-ins: which network each placement tries
// and in which order, the loading-screen rules, the audience network's interstitial and banner
// view, banner events, and what rewarded videos pay.

#include <string>
#include <tuple>
#include <vector>

#include "shared/progress_keys.h"
#include "tests/services/services_fixture.h"

using engine::AudienceBannerPosition;
using engine::OverlayKind;
using engine::Prefs;

namespace services_test {
namespace {

class AdsTest : public ServicesFixture {};

/// Which networks fill: the banner network (its interstitial), the video network.
struct Fill {
    // Also decides the banner and the native box: the panel cases expect neither on screen when
    // this is false.
    bool admob;
    bool video;
};

// --- loading screen ----------------------------------------------------------------------------

struct LoadingCase {
    const char* name;
    // With -1 the test writes nothing, so the facade starts on a store without the key; 0 and 1
    // are written as they are.
    int firstTime; ///< stored "FirstTime"; -1: absent
    Fill fill;
    bool demoLoaded;   ///< the audience demonstration screen's loaded flag
    const char* shown; ///< source of the full-screen ad shown, "" for none
};

class LoadingAdsTest : public ServicesFixture, public ::testing::WithParamInterface<LoadingCase> {};

// Runs one row of the table: store and networks are set, a facade is made and asked once, then
// asked again after the ad is closed. The second half matters as much as the first: it holds the
// facade to a single attempt.
TEST_P(LoadingAdsTest, MakesOneAttemptPerFacadeStartInItsOrder) {
    const LoadingCase& c = GetParam();
    if (c.firstTime >= 0) Prefs::SetInt(keys::FirstTime, c.firstTime);
    admob->setFill(c.fill.admob);
    video->setFill(c.fill.video);
    // The audience network can fill in all rows, so the rows that expect "" also prove that the
    // loading screen does not fall back to it.
    audience->setFill(true);
    AdsIntegration& ads = makeAds();
    // Static, so it belongs to the class and not to this facade. Each row writes its own value,
    // false included, and so does not depend on what an earlier row set.
    AdsIntegration::interstitialDemoLoaded = c.demoLoaded;
    ASSERT_EQ(AdsIntegration::Instance(), &ads);
    // True means the facade still has its loading-screen attempt to spend.
    ASSERT_TRUE(AdsIntegration::Adloaded);

    ads.LoadingAds();
    frames(1);
    EXPECT_EQ(fullScreenSource(), c.shown);
    // Absent and 0 both end as 1, while a stored 1 stays 1. This holds even when no ad was shown,
    // as in freshInstallVideoNotReady.
    EXPECT_EQ(Prefs::GetInt(keys::FirstTime), c.firstTime <= 0 ? 1 : c.firstTime);
    // The attempt is what clears the flag, not a successful show: rows with nothing ready expect
    // false here too.
    EXPECT_FALSE(AdsIntegration::Adloaded);

    // The loading screen keeps asking every frame: nothing more is shown while this facade lives.
    closeAll();
    // Gives the networks time to load another ad. Without these frames, an empty screen below
    // could just mean that nothing was ready yet.
    frames(5);
    for (int i = 0; i < 5; ++i) ads.LoadingAds();
    frames(1);
    EXPECT_EQ(overlays->topFullScreen(), nullptr);
}

// With FirstTime absent or 0 the video network alone is tried: freshInstallVideoNotReady shows
// nothing although admob fills. With 1, admob comes first and video second. The demonstration flag
// beats both, even when both could fill.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingAdsTest,
    ::testing::Values(LoadingCase{"freshInstallVideoReady", -1, {true, true}, false, "video-ads"},
                      LoadingCase{"freshInstallVideoNotReady", -1, {true, false}, false, ""},
                      LoadingCase{"afterQuitVideoReady", 0, {true, true}, false, "video-ads"},
                      LoadingCase{"laterAdmobFirst", 1, {true, true}, false, "banner-ads"},
                      LoadingCase{"laterVideoWhenAdmobEmpty", 1, {false, true}, false, "video-ads"},
                      LoadingCase{"laterNothingReady", 1, {false, false}, false, ""},
                      LoadingCase{"laterDemoFlagPicksAudience", 1, {true, true}, true, "audience"}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the flag and the stored key across two facades in one world: the second start arms the
// attempt again, and quitting the world stores 0.
TEST_F(AdsTest, ANewFacadeStartArmsTheLoadingScreenAgainAndQuitResetsFirstTime) {
    Prefs::SetInt(keys::FirstTime, 1);
    AdsIntegration& ads = makeAds();
    ads.LoadingAds();
    ASSERT_EQ(fullScreenSource(), "banner-ads");
    closeAll();
    // The facade has to go before the next one is made, so that the second makeAds() stands for a
    // real new start, with Instance() pointing at the new object.
    world.destroy(ads.gameObject());
    frames(2); // the interstitial that was asked for again at the show is ready

    AdsIntegration& again = makeAds();
    EXPECT_EQ(AdsIntegration::Instance(), &again);
    EXPECT_TRUE(AdsIntegration::Adloaded);
    again.LoadingAds();
    frames(1);
    EXPECT_EQ(fullScreenSource(), "banner-ads");

    world.quit();
    // The default of -1 tells a stored 0 from a missing key. The 0 sends the next start down the
    // first-run path, as in the afterQuitVideoReady row.
    EXPECT_EQ(Prefs::GetInt(keys::FirstTime, -1), 0);
}

// --- panel placements ----------------------------------------------------------------------------

struct PanelCase {
    const char* name;
    Fill fill;
    const char* shown;
};

// Pairs the name of a facade method with a fill case, so that the three panels are held to the
// same rules.
class PanelAdsTest : public ServicesFixture,
                     public ::testing::WithParamInterface<std::tuple<const char*, PanelCase>> {};

// The three panel methods are expected to act alike: the banner goes, the native box comes, and
// one full-screen ad is tried in a fixed order.
TEST_P(PanelAdsTest, ShowTheNativeBoxDropTheBannerAndTryVideoThenAdmobThenAudience) {
    const auto& [op, c] = GetParam();
    admob->setFill(c.fill.admob);
    video->setFill(c.fill.video);
    // Keeps the last fallback empty, so that nothingReady reaches the log line checked at the end.
    // The audience fallback has its own test below.
    audience->setFill(false);
    AdsIntegration& ads = makeAds();
    // Puts a banner up first, so that the zero count after the call shows a removal. When admob
    // does not fill there is no banner to begin with.
    ads.ShowAdmobBannerTopLeft();
    frames(1);
    ASSERT_EQ(count(OverlayKind::Banner), c.fill.admob ? 1u : 0u);

    engine::LogCapture log;
    // The method is looked up by its name string, so a renamed or unregistered one stops the test
    // here instead of passing unnoticed.
    ASSERT_TRUE(engine::Registry::call(ads, op));
    frames(1);
    EXPECT_EQ(fullScreenSource(), c.shown);
    EXPECT_EQ(count(OverlayKind::Banner), 0u);
    EXPECT_EQ(count(OverlayKind::NativeBanner), c.fill.admob ? 1u : 0u);
    EXPECT_EQ(admob->banner("defaultNativeBanner", true) != nullptr, c.fill.admob);
    // Checked in both directions: the line must be logged when no ad came up, and must be absent
    // when one did.
    EXPECT_EQ(log.contains("Ad not loaded. Click load to request an ad."), std::string(c.shown).empty());
}

// Three methods times three fill cases make nine tests, with names such as
// PausePanelAds_videoFirst.
INSTANTIATE_TEST_SUITE_P(Cases, PanelAdsTest,
                         ::testing::Combine(::testing::Values("PausePanelAds", "CompletePanelAds", "FailPanelAds"),
                                            ::testing::Values(PanelCase{"videoFirst", {true, true}, "video-ads"},
                                                              PanelCase{"admobSecond", {true, false}, "banner-ads"},
                                                              PanelCase{"nothingReady", {false, false}, ""})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// Turns off both networks that come first, so the panels reach the audience interstitial. It is
// loaded while the facade is made, shown by the first panel and gone for the second.
TEST_F(AdsTest, PanelsFallToTheAudienceInterstitialOnceAndOnlyOnce) {
    admob->setFill(false);
    video->setFill(false);
    // Capture has to start before makeAds(), because the load is logged in there.
    engine::LogCapture log;
    AdsIntegration& ads = makeAds();
    EXPECT_TRUE(log.contains("Interstitial ad loaded."));
    EXPECT_TRUE(ads.isLoaded);

    ads.PausePanelAds();
    frames(1);
    EXPECT_EQ(fullScreenSource(), "audience");
    // Cleared by the show itself, before the ad is closed.
    EXPECT_FALSE(ads.isLoaded);
    EXPECT_TRUE(log.contains("Interstitial ad logged impression."));

    closeAll();
    EXPECT_TRUE(log.contains("Interstitial ad did close."));
    EXPECT_TRUE(ads.didClose);
    EXPECT_FALSE(ads.interstitialAd.live()); // released at its close
    // This line belongs to an ad that goes away without a close, so a normal close must not log
    // it. The next test covers the other way.
    EXPECT_FALSE(log.contains("Interstitial activity destroyed without being closed first."));

    // Drops the earlier lines, so that the message checked below can come from this second panel
    // alone.
    log.clear();
    ads.FailPanelAds(); // it was loaded once per facade: nothing left to show
    frames(1);
    EXPECT_EQ(overlays->topFullScreen(), nullptr);
    EXPECT_TRUE(log.contains("Ad not loaded. Click load to request an ad."));
}

TEST_F(AdsTest, AudienceInterstitialTakenAwayWithoutACloseAsksTheGameToResume) {
    admob->setFill(false);
    video->setFill(false);
    AdsIntegration& ads = makeAds();
    ads.ShowFacebookInterstitial();
    const engine::PlatformOverlay* shown = overlays->topFullScreen();
    ASSERT_NE(shown, nullptr);
    engine::LogCapture log;
    // dismiss() takes the overlay away without reporting a close, unlike the closeAll() of the
    // test above; didClose therefore stays false.
    overlays->dismiss(shown->id);
    frames(1);
    EXPECT_FALSE(ads.didClose);
    EXPECT_EQ(log.count("Interstitial activity destroyed without being closed first."), 1);
    EXPECT_EQ(log.count("Game should resume."), 1);
}

TEST_F(AdsTest, AudienceInterstitialLoadFailureIsOnlyLoggedWithItsErrorText) {
    audience->setFill(false);
    engine::LogCapture log;
    AdsIntegration& ads = makeAds();
    EXPECT_TRUE(log.contains("Interstitial ad failed to load with error: No fill"));
    EXPECT_FALSE(ads.isLoaded);

    // The destroy line is logged on each call, whether or not there is an ad to release, hence the
    // count of two after the second call.
    ads.DestroyFacebookInterstitial();
    EXPECT_TRUE(log.contains("InterstitialAdTest was destroyed!"));
    ads.DestroyFacebookInterstitial(); // nothing left to release
    EXPECT_EQ(log.count("InterstitialAdTest was destroyed!"), 2);
}

TEST_F(AdsTest, AdmobInterstitialIsAskedForAgainRightAfterEachShow) {
    // Panels try video first, so it must be empty for CompletePanelAds() to reach admob at the
    // end.
    video->setFill(false);
    AdsIntegration& ads = makeAds();
    ASSERT_TRUE(admob->isInterstitialReady());
    ads.ShowAdmobInterstitial();
    EXPECT_EQ(fullScreenSource(), "banner-ads");
    // The show uses up the loaded ad at once; the replacement needs a frame to arrive.
    EXPECT_FALSE(admob->isInterstitialReady());
    frames(1);
    EXPECT_TRUE(admob->isInterstitialReady()); // the next one, loaded while the first is up
    closeAll();
    ads.CompletePanelAds();
    EXPECT_EQ(fullScreenSource(), "banner-ads");
}

// --- banners -------------------------------------------------------------------------------------

TEST_F(AdsTest, BannersAndTheNativeBoxTakeTheirSizeAndPlaceUnderTheirInstanceNames) {
    AdsIntegration& ads = makeAds();
    ads.ShowAdmobBannerTopLeft();
    ads.ShowAdmobNative();
    frames(1);
    const engine::PlatformOverlay* banner = first(OverlayKind::Banner);
    const engine::PlatformOverlay* native = first(OverlayKind::NativeBanner);
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(native, nullptr);
    // Two names are in play: the overlay carries the title "banner-1", while the network looks the
    // banner up by its instance name, "defaultBanner".
    EXPECT_EQ(banner->title, "banner-1");
    EXPECT_FLOAT_EQ(banner->rect.x, 0);
    EXPECT_FLOAT_EQ(banner->rect.y, 720 - 50); // origin bottom-left: touching the top edge
    EXPECT_FLOAT_EQ(banner->rect.w, 320);
    EXPECT_FLOAT_EQ(banner->rect.h, 50);
    EXPECT_EQ(native->title, "native-1");
    EXPECT_FLOAT_EQ(native->rect.x, 0);
    // y is the box's lower edge: 720 - 220 = 500 puts its top on the top edge of the screen.
    EXPECT_FLOAT_EQ(native->rect.y, 720 - 220);
    EXPECT_FLOAT_EQ(native->rect.w, 280);
    EXPECT_FLOAT_EQ(native->rect.h, 220);
    ASSERT_NE(admob->banner("defaultBanner"), nullptr);

    ads.ShowAdmobBannerBottomRight(); // the same instance moves
    frames(1);
    ASSERT_EQ(count(OverlayKind::Banner), 1u);
    EXPECT_FLOAT_EQ(first(OverlayKind::Banner)->rect.x, 1280 - 320);
    EXPECT_FLOAT_EQ(first(OverlayKind::Banner)->rect.y, 0);

    // Banners and the native box are removed separately: this call must leave the box standing.
    ads.RemoveBanners();
    EXPECT_EQ(count(OverlayKind::Banner), 0u);
    EXPECT_EQ(count(OverlayKind::NativeBanner), 1u);
    ads.RemoveAdmobNative();
    EXPECT_EQ(count(OverlayKind::NativeBanner), 0u);
}

TEST_F(AdsTest, BannerEventsMoveALoadedBannerToTopCentreAndFallToTheAudienceBannerOnFailure) {
    AdsIntegration& ads = makeAds();
    // Without this call, as in the test above, a banner stays in the corner it was asked for. Here
    // the load event moves it.
    ads.GamePlayBanner();
    engine::LogCapture log;

    ads.ShowAdmobBannerBottomLeft();
    frames(2);
    EXPECT_EQ(log.count("handler onAdmobEvent---onAdLoaded   defaultBanner"), 1);
    const engine::PlatformOverlay* banner = first(OverlayKind::Banner);
    ASSERT_NE(banner, nullptr);
    // Asked for at the bottom left, the banner ends centred at x = (1280 - 320) / 2 = 480, against
    // the top edge.
    EXPECT_FLOAT_EQ(banner->rect.x, (1280 - 320) / 2.0f);
    EXPECT_FLOAT_EQ(banner->rect.y, 720 - 50);

    ads.OnBannerEvent("onAdClicked", "defaultBanner"); // only logged
    EXPECT_TRUE(log.contains("handler onAdmobEvent---onAdClicked   defaultBanner"));
    EXPECT_FALSE(ads.adView.live());

    ads.RemoveBanners();
    // The fill is switched off after the first banner has loaded, so the next request fails and
    // its event brings up the audience view.
    admob->setFill(false);
    ads.ShowAdmobBannerTopLeft();
    frames(3);
    EXPECT_TRUE(log.contains("handler onAdmobEvent---onAdFailedToLoad   No fill"));
    ASSERT_TRUE(ads.adView.live());
    EXPECT_EQ(ads.adView.placementId(), "fb-banner-1");
    EXPECT_EQ(ads.currentAdViewPosition, AudienceBannerPosition::Top);
    const engine::PlatformOverlay* view = overlays->find(ads.adView.overlay());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->source, "audience");
    EXPECT_FLOAT_EQ(view->rect.x, 0);
    EXPECT_FLOAT_EQ(view->rect.y, 720 - 100 - 50); // top-left corner 100 px below the top
    EXPECT_FLOAT_EQ(view->rect.h, 50);

    // A second failure replaces the view and releases the old one.
    engine::AudienceBannerView old = ads.adView;
    ads.ShowFacebookBanner();
    frames(1);
    // The copied handle still refers to the first view, so it can show that the view was released
    // and not merely replaced in the facade's field.
    EXPECT_FALSE(old.live());
    EXPECT_TRUE(ads.adView.live());
    // An old view that was not released would make this three.
    EXPECT_EQ(audience->liveAds(), 2u); // the new view and the interstitial
}

TEST_F(AdsTest, AdViewMovesToTopOrBottomOnlyAndFollowsAnOrientationChange) {
    AdsIntegration& ads = makeAds();
    ads.ShowFacebookBanner();
    frames(2);
    const uint32_t id = ads.adView.overlay();
    ASSERT_NE(id, 0u);
    // Copied by value, so it keeps the first place while the overlay is moved.
    const engine::OverlayRect atPoint = overlays->find(id)->rect;

    // Custom is ignored: neither the remembered position nor the overlay changes.
    ads.SetAdViewPosition(AudienceBannerPosition::Custom);
    EXPECT_EQ(ads.currentAdViewPosition, AudienceBannerPosition::Top);
    EXPECT_FLOAT_EQ(overlays->find(id)->rect.y, atPoint.y);

    ads.SetAdViewPosition(AudienceBannerPosition::Bottom);
    EXPECT_EQ(ads.currentAdViewPosition, AudienceBannerPosition::Bottom);
    EXPECT_FLOAT_EQ(overlays->find(id)->rect.y, 0);

    platform->setScreenSize(720, 1280); // turned to portrait: placed again at the bottom
    frames(1);
    EXPECT_EQ(ads.currentScreenOrientation, engine::ScreenOrientation::Portrait);
    EXPECT_FLOAT_EQ(overlays->find(id)->rect.y, 0);
    // The view is laid out anew for the turned screen, taking its full width of 720.
    EXPECT_FLOAT_EQ(overlays->find(id)->rect.w, 720);

    engine::LogCapture log;
    ads.DestroyFacebookBanner();
    EXPECT_TRUE(log.contains("AdViewTest was destroyed!"));
    EXPECT_EQ(overlays->find(id), nullptr);
    platform->setScreenSize(1280, 720); // a released view is left alone
    frames(1);
    EXPECT_EQ(count(OverlayKind::Banner), 0u);
}

// --- rewarded videos ---------------------------------------------------------------------------

class RewardedTest : public ServicesFixture {
protected:
    /// The vehicle selection with its video panel open, and the facade.
    AdsIntegration& openVehicleSelection() {
        // The facade is made before the scene is loaded and outlives the change, so the returned
        // reference stays usable in the tests.
        AdsIntegration& ads = makeAds();
        world.loadSceneNow(kVehicleSelection);
        frames(1);
        screen = BikeSelection::bikeInstance.get();
        // An ASSERT needs a function returning void, so this records the failure and the check
        // below avoids a null call.
        EXPECT_NE(screen, nullptr);
        if (screen) screen->showRewardedVideoPanel();
        return ads;
    }
    // Reads the object's own flag, not its parents'. A path that finds nothing counts as inactive,
    // so a false result does not prove that the panel exists.
    bool active(const char* path) {
        engine::GameObject* o = world.findPath(path);
        return o && o->activeSelf();
    }
    /// Plays the rewarded video to its end (finished or failed as the network is set).
    void watch(AdsIntegration& ads) {
        ads.ShowVantaRewardedAd();
        frames(1);
        // The limit of 400 frames ends the loop if the video's overlay never goes away; the
        // caller's checks then fail instead of the test hanging.
        for (int i = 0; i < 400 && video->showingOverlay(); ++i) frames(1);
        frames(2);
    }
    BikeSelection* screen = nullptr;
};

TEST_F(RewardedTest, AFinishedVideoPaysFiveHundredAndClosesThePanelEachTime) {
    video->setShowSeconds(1);
    Prefs::SetInt(keys::coin, 30);
    AdsIntegration& ads = openVehicleSelection();
    ASSERT_TRUE(active("Canvas/VideoPanel"));
    engine::LogCapture log;
    watch(ads);
    EXPECT_EQ(Prefs::GetInt(keys::coin), 530);
    EXPECT_FALSE(active("Canvas/VideoPanel"));
    EXPECT_TRUE(log.contains("The ad was successfully shown."));

    // The payment closed the panel, so it is opened again before the second video.
    screen->showRewardedVideoPanel();
    frames(2); // the next rewarded video loads after the first one ended
    watch(ads);
    EXPECT_EQ(Prefs::GetInt(keys::coin), 1030);
    EXPECT_EQ(log.count("The ad was successfully shown."), 2);
}

TEST_F(RewardedTest, AFinishedVideoNearTheLargestBalanceStopsThereInsteadOfWrappingNegative) {
    video->setShowSeconds(1);
    // The balance is 100 short of the largest int, so adding 500 would overflow; the result has to
    // stop at 2147483647.
    Prefs::SetInt(keys::coin, 2147483647 - 100);
    AdsIntegration& ads = openVehicleSelection();
    watch(ads);
    EXPECT_EQ(Prefs::GetInt(keys::coin), 2147483647);
}

TEST_F(RewardedTest, AFailedVideoSwapsThePanelsWithTheOneErrorLineAndASkippedOneChangesNothing) {
    AdsIntegration& ads = openVehicleSelection();
    engine::LogCapture log;
    video->setRewardResult(engine::ShowResult::Failed);
    watch(ads);
    EXPECT_FALSE(active("Canvas/VideoPanel"));
    EXPECT_TRUE(active("Canvas/NoVideoPanel"));
    ASSERT_EQ(log.count("The ad failed to be shown."), 1);
    for (const auto& line : log.lines())
        EXPECT_EQ(line.level == engine::LogLevel::Error, line.text == "The ad failed to be shown.") << line.text;
    EXPECT_EQ(Prefs::GetInt(keys::coin), 0);

    // Puts the panels back as they were before the failure, so that the skip below starts with the
    // video panel open.
    screen->noVideo();
    screen->showRewardedVideoPanel();
    // The network is set to finish, so a skipped result can come only from closing the overlay
    // early. That is also why watch() is not used here.
    video->setRewardResult(engine::ShowResult::Finished);
    frames(2);
    ads.ShowVantaRewardedAd();
    ASSERT_NE(video->showingOverlay(), 0u);
    overlays->close(video->showingOverlay()); // the player skips it
    frames(2);
    EXPECT_TRUE(log.contains("The ad was skipped before reaching the end."));
    EXPECT_TRUE(active("Canvas/VideoPanel"));
    EXPECT_FALSE(active("Canvas/NoVideoPanel"));
    EXPECT_EQ(Prefs::GetInt(keys::coin), 0);
}

TEST_F(RewardedTest, AResultAfterLeavingTheVehicleSelectionStillPaysAndSkipsThePanels) {
    video->setShowSeconds(1);
    AdsIntegration& ads = openVehicleSelection();
    ads.ShowVantaRewardedAd();
    ASSERT_NE(video->showingOverlay(), 0u);
    // From here the fixture's screen pointer must not be used; the test asks bikeInstance, which
    // reads null once the screen is gone.
    world.loadSceneNow(1); // the screen is gone while the video plays
    EXPECT_EQ(BikeSelection::bikeInstance.get(), nullptr);
    for (int i = 0; i < 100 && video->showingOverlay(); ++i) frames(1);
    frames(2);
    // No coins were stored beforehand, so the balance equals the reward alone: it is paid even
    // without a screen to update.
    EXPECT_EQ(Prefs::GetInt(keys::coin), AdsIntegration::kRewardCoins);
}

TEST_F(RewardedTest, NoRewardedVideoReadyShowsNothing) {
    video->setFill(false);
    AdsIntegration& ads = openVehicleSelection();
    ads.ShowVantaRewardedAd();
    frames(2);
    EXPECT_EQ(video->showingOverlay(), 0u);
    EXPECT_TRUE(active("Canvas/VideoPanel"));
}

TEST_F(RewardedTest, AdmobRewardedVideoOnlyLogsItsCompletionAndIsNotLoadedAgain) {
    admob->setShowSeconds(1);
    AdsIntegration& ads = makeAds();
    ASSERT_TRUE(admob->isRewardedVideoReady());
    engine::LogCapture log;
    ads.ShowAdmobRewardedVideo();
    for (int i = 0; i < 100 && admob->rewardedOverlay(); ++i) frames(1);
    frames(2);
    EXPECT_EQ(log.count("Reward Player Here"), 1);
    EXPECT_EQ(Prefs::GetInt(keys::coin), 0);
    // An interstitial is ready again one frame after its show; five frames without a new rewarded
    // video show that this one is not requested again.
    frames(5);
    EXPECT_FALSE(admob->isRewardedVideoReady());
}

} // namespace
} // namespace services_test
