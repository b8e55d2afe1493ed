// The ad network stand-ins: loading and fill, shows as overlays, rewarded outcomes, banners,
// and callbacks that must never reach a destroyed listener.

#include <functional>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "tests/engine/platform/platform_test_util.h"

using namespace engine;
using platform_test::EventSink;
using platform_test::PlatformWorld;

namespace {

using platform_test::PlatformRig;

/// One ad of one network: how to ask for it and how to see that it is ready.
struct AdKind {
    // Printed with every failed expectation of the looped tests, because all kinds run through the
    // same lines and a bare line number would not tell which one failed.
    const char* name;
    // Returns the base class, so that a test can set the load delay or the fill without knowing
    // which network it has.
    AdNetwork* (*network)(PlatformRig&);
    // The handle is passed by non-const reference because the audience kind puts a new ad into it.
    // The other kinds keep their state in the network and ignore it.
    void (*request)(PlatformRig&, AudienceInterstitial&);
    // Asks the network or the handle, whichever the request function of the same row has changed,
    // so the two functions of a row must stay a pair.
    bool (*ready)(PlatformRig&, const AudienceInterstitial&);
};

// Each case gets a world of its own: the video network loads all its placements at once.
const AdKind kAdKinds[] = {
    {"banner interstitial", [](PlatformRig& r) -> AdNetwork* { return r.banner; },
     [](PlatformRig& r, AudienceInterstitial&) { r.banner->loadInterstitial("unit-i"); },
     [](PlatformRig& r, const AudienceInterstitial&) { return r.banner->isInterstitialReady(); }},
    {"banner rewarded", [](PlatformRig& r) -> AdNetwork* { return r.banner; },
     [](PlatformRig& r, AudienceInterstitial&) { r.banner->loadRewardedVideo("unit-r"); },
     [](PlatformRig& r, const AudienceInterstitial&) { return r.banner->isRewardedVideoReady(); }},
    {"video default", [](PlatformRig& r) -> AdNetwork* { return r.video; },
     [](PlatformRig& r, AudienceInterstitial&) { r.video->initialize("game-1", true); },
     [](PlatformRig& r, const AudienceInterstitial&) { return r.video->isReady(); }},
    {"video rewarded", [](PlatformRig& r) -> AdNetwork* { return r.video; },
     [](PlatformRig& r, AudienceInterstitial&) { r.video->initialize("game-1", true); },
     [](PlatformRig& r, const AudienceInterstitial&) { return r.video->isReady("rewardedVideo"); }},
    {"audience interstitial", [](PlatformRig& r) -> AdNetwork* { return r.audience; },
     [](PlatformRig& r, AudienceInterstitial& ad) {
         // Replaces the caller's empty handle, so that the ready function of this row later looks
         // at the very ad that is loaded here.
         ad = r.audience->createInterstitial("fb-i");
         ad.load();
     },
     [](PlatformRig&, const AudienceInterstitial& ad) { return ad.isLoaded(); }},
};

using Ads = PlatformWorld;

} // namespace

// --- loading and fill -------------------------------------------------------------------------------

TEST(AdLoading, EveryAdBecomesReadyAfterTheLoadDelayEvenWhileTheGameIsPaused) {
    // The rig and the handle are built anew for each kind, so no delay, fill or loaded ad is
    // carried over to the next one.
    for (const AdKind& k : kAdKinds) {
        PlatformRig rig;
        AudienceInterstitial ad;
        rig.world.time().timeScale = 0; // pause panels ask for ads at time scale 0
        // Set before the request, so that the load is timed with this value: 0.9 seconds end
        // before it, and 0.9 + 0.2 = 1.1 seconds end after it.
        k.network(rig)->setLoadDelay(1.0);
        k.request(rig, ad);
        EXPECT_FALSE(k.ready(rig, ad)) << k.name << ": not in the call that asked";
        rig.run(0.9);
        EXPECT_FALSE(k.ready(rig, ad)) << k.name << ": before the delay";
        // The time scale is still 0 here, so the load has to count unscaled time. A load timed by
        // the game's scaled clock would never end.
        rig.run(0.2);
        EXPECT_TRUE(k.ready(rig, ad)) << k.name << ": after the delay";
    }
}

TEST(AdLoading, WithFillNeverNoAdIsEverReady) {
    for (const AdKind& k : kAdKinds) {
        PlatformRig rig;
        AudienceInterstitial ad;
        // The fill is refused before the request. Withdrawing an ad that is already loaded is a
        // different path, tested with setReady below.
        k.network(rig)->setFill(false);
        k.request(rig, ad);
        // Far longer than the load itself, so an ad that turned up through a later retry would be
        // caught as well.
        rig.run(30);
        EXPECT_FALSE(k.ready(rig, ad)) << k.name;
    }
}

TEST_F(Ads, AFillRateFillsSomeLoadsAndTheSameSeedFillsTheSameOnes) {
    // Runs 40 loads in a world of its own and returns one character per load, '1' for filled and
    // '0' for not. The fresh world makes each call start at the beginning of the seed's sequence.
    auto pattern = [](uint64_t seed) {
        World w;
        installPlatform(w);
        auto* net = w.service<BannerAdNetwork>();
        net->setFillRate(0.5, seed);
        // With no delay the single step of 0.02 seconds in the loop is enough to finish a load.
        net->setLoadDelay(0);
        std::string fills;
        for (int i = 0; i < 40; ++i) {
            net->loadInterstitial("unit");
            w.step(0.02f);
            fills += net->isInterstitialReady() ? '1' : '0';
        }
        return fills;
    };
    // Kept for four checks: the same seed must repeat the pattern, another seed must change it,
    // and both outcomes must occur in it.
    std::string a = pattern(7);
    EXPECT_EQ(a, pattern(7));
    EXPECT_NE(a, pattern(8));
    // Rules out a rate that is treated as always or never, which could still repeat itself
    // perfectly for one seed.
    EXPECT_NE(a.find('1'), std::string::npos);
    EXPECT_NE(a.find('0'), std::string::npos);
    // The worlds built inside the lambda are gone by now, so the fixture's own world is made the
    // current one again.
    world.makeCurrent();
}

TEST_F(Ads, ReadyFalseWithdrawsLoadedAdsAndReadyTrueFillsAskedOnesAtOnce) {
    banner->loadInterstitial("unit-i");
    // One call loads all placements of the video network, while the banner network above loads the
    // one unit it is asked for.
    video->initialize("game", true);
    run(1.5);
    ASSERT_TRUE(banner->isInterstitialReady());
    ASSERT_TRUE(video->isReady("rewardedVideo"));

    // No frame is run between these calls and the checks, so the withdrawal has to happen inside
    // setReady itself.
    banner->setReady(false);
    video->setReady(false);
    EXPECT_FALSE(banner->isInterstitialReady());
    EXPECT_FALSE(video->isReady("rewardedVideo"));
    // Time for the video network to try again by itself. Nothing in the test asks it to reload.
    run(10);
    EXPECT_FALSE(video->isReady("rewardedVideo")) << "its reloads find no fill";

    // Neither network is asked for an ad again. The requests from the start of the test must still
    // be remembered, and they are filled without a frame in between.
    banner->setReady(true);
    video->setReady(true);
    EXPECT_TRUE(banner->isInterstitialReady()) << "the interstitial asked for earlier";
    // Without an argument this asks about the default placement, which is separate from the
    // rewarded one below.
    EXPECT_TRUE(video->isReady());
    EXPECT_TRUE(video->isReady("rewardedVideo"));
}

TEST_F(Ads, ScenarioStepSetsReadinessAndResultAndRejectsBadSpecsWholesale) {
    video->initialize("game", true);
    run(1.5);
    std::string error;
    // One spec may carry several settings. Readiness acts on the ads already loaded, and the
    // result is kept for later rewarded shows.
    ASSERT_TRUE(configureAdNetwork(world, nlohmann::json::parse(R"({"network": "video", "ready": false,
                                                                     "result": "skipped"})"),
                                   error))
        << error;
    EXPECT_FALSE(video->isReady("rewardedVideo"));
    EXPECT_EQ(video->rewardResult(), ShowResult::Skipped);

    ASSERT_TRUE(
        configureAdNetwork(world, {{"network", "admob"}, {"fill", 0.25}, {"seed", 3}, {"loadDelay", 2}}, error));
    // A number given as fill selects a rate, here 0.25, instead of an on or off fill.
    EXPECT_EQ(banner->fill().mode(), FillMode::Rate);
    EXPECT_DOUBLE_EQ(banner->loadDelay(), 2.0);
    // Reaches all three networks: it brings back the video ads withdrawn by the first spec and
    // turns the banner network's rate of 0.25 aside. The loop below depends on the video ad being
    // ready again.
    ASSERT_TRUE(configureAdNetwork(world, {{"network", "all"}, {"ready", true}}, error));
    EXPECT_TRUE(video->isReady("rewardedVideo"));
    // Being ready and always filling are one setting: ready true leaves the fill mode at Always,
    // even on a network that has not been asked for an ad.
    EXPECT_EQ(audience->fill().mode(), FillMode::Always);

    // In order: no network, an unknown network, a wrong type, an unknown result, a rate above 1, a
    // negative delay, an unknown key, a fill given as text, and a spec that is not an object.
    const char* bad[] = {
        R"({"ready": true})",
        R"({"network": "videos", "ready": true})",
        R"({"network": "video", "ready": "no"})",
        R"({"network": "video", "result": "won"})",
        R"({"network": "video", "fill": 1.5})",
        R"({"network": "video", "loadDelay": -1})",
        R"({"network": "video", "ready": false, "colour": "red"})", // nothing applied, ready included
        R"({"network": "video", "ready": false, "fill": "always"})",
        R"(["video"])",
    };
    for (const char* text : bad) {
        // Cleared for each spec, or the message of the previous one would hide a rejection that
        // gives no reason.
        error.clear();
        EXPECT_FALSE(configureAdNetwork(world, nlohmann::json::parse(text), error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // The ad is ready before the loop, so a spec that applied its "ready": false before it was
        // rejected would show here and in the cases after it.
        EXPECT_TRUE(video->isReady("rewardedVideo")) << text << " changed the network";
    }

    // This world never had installPlatform called on it, so even a well-formed spec finds no
    // network and must be refused.
    World bare;
    EXPECT_FALSE(configureAdNetwork(bare, {{"network", "video"}, {"ready", true}}, error));
    world.makeCurrent();
}

// --- interstitials ------------------------------------------------------------------------------------

TEST_F(Ads, AnInterstitialStaysOnScreenUntilClosedAndIsUsedUpByItsShow) {
    // A show with nothing loaded is ignored and is not remembered: the load that follows does not
    // put the ad up until showInterstitial is called again.
    banner->showInterstitial();
    EXPECT_TRUE(overlays->items().empty()) << "nothing to show before a load";

    banner->loadInterstitial("unit-i");
    run(1.1);
    banner->showInterstitial();
    ASSERT_EQ(countKind(OverlayKind::Interstitial), 1u);
    // The ad is used up when it is shown, not when it is closed, so a second show would need a new
    // load.
    EXPECT_FALSE(banner->isInterstitialReady());
    // The network hands out an overlay id and the overlay list turns it into a pointer. The
    // pointer is used before anything changes the list, and the id is looked up again later.
    const PlatformOverlay* o = overlays->find(banner->interstitialOverlay());
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->fullScreen());
    EXPECT_TRUE(o->closable);
    EXPECT_EQ(o->rect.w, 1280);
    EXPECT_TRUE(overlays->blocksInput());

    // A full minute, to show that an interstitial has no time limit of its own, unlike the videos
    // tested below.
    run(60);
    EXPECT_EQ(countKind(OverlayKind::Interstitial), 1u) << "nobody closed it";

    // A tap on the ad itself does not close it; a tap on the close box does.
    EXPECT_TRUE(overlays->tap({100, 100}));
    EXPECT_EQ(countKind(OverlayKind::Interstitial), 1u);
    // The close box is computed from the overlay in the same screen coordinates that tap takes.
    // Adding 1 to both moves the point from the corner to the inside.
    OverlayRect box = PlatformOverlays::closeBox(*overlays->find(banner->interstitialOverlay()));
    EXPECT_TRUE(overlays->tap({box.x + 1, box.y + 1}));
    EXPECT_TRUE(overlays->items().empty());
    // An id of 0 means that there is no overlay, so the network has noticed the close and dropped
    // its id.
    EXPECT_EQ(banner->interstitialOverlay(), 0u);
    EXPECT_FALSE(overlays->blocksInput());
}

TEST_F(Ads, AudienceInterstitialReportsLoadImpressionClickThenCloseAndScreenDestroyed) {
    EventSink& sink = makeSink();
    AudienceInterstitial ad = audience->createInterstitial("fb-i");
    // Ties the ad to the sink's object, so that the ad goes when the object is destroyed.
    ad.registerWith(sink.gameObject());
    // The callbacks are positional: loaded, failed, impression, click, close, screen destroyed.
    // The first goes through onSignal, which records "signal", so that word stands for the load in
    // the lists below.
    ad.setCallbacks({
        Callback<>::member(sink, &EventSink::onSignal),
        Callback<const std::string&>(sink, [&](const std::string& e) { sink.events.push_back("fail " + e); }),
        Callback<>(sink, [&] { sink.events.push_back("impression"); }),
        Callback<>(sink, [&] { sink.events.push_back("click"); }),
        Callback<>(sink, [&] { sink.events.push_back("close"); }),
        Callback<>(sink, [&] { sink.events.push_back("destroyed"); }),
    });
    // Refused before the load and without a callback, as the event list checked after the load
    // holds just the one signal.
    EXPECT_FALSE(ad.show());
    ad.load();
    run(1.1);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"signal"}));
    ASSERT_TRUE(ad.show());
    EXPECT_FALSE(ad.show()) << "one show per load";
    // A frame between the show and the tap, so that the impression is reported before the click.
    frame();

    // The player taps the ad, then closes it with the close box, through the input's pointer.
    Input& in = *world.service<Input>();
    // The middle of the 1280 x 720 screen, on the ad but away from its close box.
    in.setPointer({640, 360});
    in.setPointerButton(0, true);
    // Press and release each get a frame of their own. Both set within one frame would leave the
    // button as it was, and the input would see no tap.
    frame();
    in.setPointerButton(0, false);
    frame();
    // The click must have left the overlay in place, as the result of find is dereferenced here
    // without a check.
    OverlayRect box = PlatformOverlays::closeBox(*overlays->find(ad.overlay()));
    in.setPointer({box.x + box.w / 2, box.y + box.h / 2});
    in.setPointerButton(0, true);
    frame();
    in.setPointerButton(0, false);
    frame();
    EXPECT_EQ(countKind(OverlayKind::Interstitial), 0u);
    // The whole list is compared, so an extra, missing or swapped event fails. Close comes before
    // the screen is destroyed.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"signal", "impression", "click", "close", "destroyed"}));
}

TEST_F(Ads, AudienceInterstitialTakenAwayWithoutACloseReportsOnlyScreenDestroyed) {
    std::vector<std::string> events;
    AudienceInterstitial ad = audience->createInterstitial("fb-i");
    // Filled by field name here, with the load, impression and click callbacks left unset. The ad
    // passes through those moments too and has to cope with the gaps.
    AudienceInterstitialCallbacks cb;
    cb.didClose = [&] { events.push_back("close"); };
    cb.screenDestroyed = [&] { events.push_back("destroyed"); };
    cb.didFail = [&](const std::string& e) { events.push_back("fail " + e); };
    ad.setCallbacks(cb);
    audience->setFill(false);
    ad.load();
    run(1.1);
    EXPECT_EQ(events, (std::vector<std::string>{"fail No fill"}));

    // The same handle is loaded again after its failure, so a failed load does not use the ad up.
    audience->setFill(true);
    ad.load();
    run(1.1);
    ASSERT_TRUE(ad.show());
    // dismiss takes the overlay off the screen without counting as a close by the player, which is
    // why "close" must stay out of the list.
    EXPECT_TRUE(overlays->dismiss(ad.overlay()));
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"fail No fill", "destroyed"}));
}

// --- rewarded videos ------------------------------------------------------------------------------------

TEST_F(Ads, VideoNetworkReportsEachRewardedOutcome) {
    // Each row gives the scripted result, whether the player closes the video early, what must be
    // reported, and whether a video appears at all. In the last row the early close turns a
    // scripted Finished into Skipped.
    struct {
        ShowResult scripted;
        bool playerSkips;
        ShowResult expected;
        bool overlayShown;
    } cases[] = {
        // scripted              player skips  reported               shown
        {ShowResult::Finished, false, ShowResult::Finished, true},
        {ShowResult::Skipped, false, ShowResult::Skipped, true},
        {ShowResult::Failed, false, ShowResult::Failed, false},
        {ShowResult::Finished, true, ShowResult::Skipped, true},
    };
    // Fixes the length of the videos, which the waits of 2 and 5.1 seconds below are measured
    // against.
    video->setShowSeconds(5);
    video->initialize("game", true);
    for (const auto& c : cases) {
        // initialize is called once, before the loop, so from the second row on the network has to
        // reload the placement by itself.
        run(1.5); // ready (again) after the previous show
        ASSERT_TRUE(video->isReady("rewardedVideo"));
        video->setRewardResult(c.scripted);
        std::vector<ShowResult> got;
        // The callback refers to a vector that lives for one round of the loop, so its result has
        // to arrive before the round ends.
        video->show("rewardedVideo", [&](ShowResult r) { got.push_back(r); });
        EXPECT_TRUE(got.empty()) << "never inside show()";
        // A scripted failure puts nothing on the screen, but it still reports its result later
        // like the others.
        EXPECT_EQ(countKind(OverlayKind::RewardedVideo), c.overlayShown ? 1u : 0u);
        if (c.playerSkips) {
            run(2);
            EXPECT_TRUE(got.empty());
            EXPECT_TRUE(overlays->closeTop());
        }
        // For the skipped video this makes 2 + 5.1 = 7.1 seconds, past the 5 at which it would
        // have ended. A second report at that end would make the vector too long.
        run(5.1);
        EXPECT_EQ(got, std::vector<ShowResult>{c.expected}) << static_cast<int>(c.scripted);
        EXPECT_EQ(countKind(OverlayKind::RewardedVideo), 0u);
    }
}

TEST_F(Ads, VideoShowThatCannotHappenFailsWithoutShowingAnything) {
    std::vector<ShowResult> got;
    auto record = [&](ShowResult r) { got.push_back(r); };
    video->show("rewardedVideo", record); // not initialised
    video->initialize("game", true);
    video->show("rewardedVideo", record); // not loaded yet
    run(1.5);
    video->show("noSuchPlacement", record);
    // The placement is unknown, so no video runs and one frame is enough for the failure to
    // arrive.
    frame();
    // Three calls that could not show anything, three failures: a refused show still answers its
    // callback instead of staying silent.
    EXPECT_EQ(got, std::vector<ShowResult>(3, ShowResult::Failed));
    EXPECT_TRUE(overlays->items().empty());

    video->show(); // the default placement: a skippable video, outcome not reported
    EXPECT_EQ(countKind(OverlayKind::VideoAd), 1u);
    // The rewarded ad stays loaded while the other video plays, so being ready does not promise
    // that a show will succeed. The next call fails for that reason.
    EXPECT_TRUE(video->isReady("rewardedVideo"));
    video->show("rewardedVideo", record); // one video at a time
    frame();
    // The three earlier failures and this one. The default video played without a callback and
    // adds nothing.
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(got.back(), ShowResult::Failed);
}

TEST_F(Ads, BannerNetworkRewardedVideoEventsFollowTheOutcome) {
    // Events are recorded as name|message. The message is the unit id except on completion, where
    // it is 1. A skipped video lacks the completed event, and a failed one has neither a start nor
    // a close.
    struct {
        ShowResult scripted;
        std::vector<std::string> events;
    } cases[] = {
        {ShowResult::Finished,
         {"onRewardedVideoLoaded|unit-r", "onRewardedVideoStarted|unit-r", "onRewardedVideoCompleted|1",
          "onRewardedVideoClosed|unit-r"}},
        {ShowResult::Skipped,
         {"onRewardedVideoLoaded|unit-r", "onRewardedVideoStarted|unit-r", "onRewardedVideoClosed|unit-r"}},
        {ShowResult::Failed, {"onRewardedVideoLoaded|unit-r", "onRewardedVideoFailedToShow|unit-r"}},
    };
    EventSink& sink = makeSink();
    // Subscribed once for all rows, which is why the recorded events are cleared at the start of
    // each round.
    banner->subscribeRewardedVideoEvents(BannerAdNetwork::EventHandler::member(sink, &EventSink::onEvent));
    for (const auto& c : cases) {
        sink.events.clear();
        banner->setRewardResult(c.scripted);
        // Requested in each round, because the show uses the ad up and the exact event lists begin
        // with a load.
        banner->loadRewardedVideo("unit-r");
        run(1.1);
        banner->showRewardedVideo();
        EXPECT_FALSE(banner->isRewardedVideoReady()) << "used up by the show";
        // Just past the network's own show time, so the end of the video falls within the wait and
        // its closing events are recorded.
        run(banner->showSeconds() + 0.1);
        EXPECT_EQ(sink.events, c.events);
    }
}

// --- banners -----------------------------------------------------------------------------------------

TEST_F(Ads, BannersAppearAtTheirNinePositionsOnceLoaded) {
    // The centre column is (1280 - 320) / 2 = 480 and the right one 1280 - 320 = 960. The top row
    // is 720 - 50 - 10 = 660, and the bottom row is the margin itself. The middle row is (720 -
    // 50) / 2 - 10 = 325, as the margin moves it down. The margin never acts sideways.
    struct {
        AdPosition position;
        float x, y; // bottom-left corner on a 1280 x 720 screen, 320 x 50 banner, margin 10
    } cases[] = {
        {AdPosition::TopLeft, 0, 660},    {AdPosition::TopCenter, 480, 660},    {AdPosition::TopRight, 960, 660},
        {AdPosition::MiddleLeft, 0, 325}, {AdPosition::MiddleCenter, 480, 325}, {AdPosition::MiddleRight, 960, 325},
        {AdPosition::BottomLeft, 0, 10},  {AdPosition::BottomCenter, 480, 10},  {AdPosition::BottomRight, 960, 10},
    };
    for (const auto& c : cases) {
        // The instance name is the same for all nine positions, so each call moves or replaces the
        // previous banner instead of adding one.
        banner->showBannerRelative("unit-b", AdSize::banner(), c.position, 10, "defaultBanner");
        run(1.1);
        // Banner and overlay are both looked up anew in each round, because showing the banner
        // again may give it another overlay.
        const BannerAdNetwork::Banner* b = banner->banner("defaultBanner");
        ASSERT_NE(b, nullptr);
        const PlatformOverlay* o = overlays->find(b->overlay);
        ASSERT_NE(o, nullptr) << static_cast<int>(c.position);
        EXPECT_EQ(o->kind, OverlayKind::Banner);
        EXPECT_FLOAT_EQ(o->rect.x, c.x) << static_cast<int>(c.position);
        EXPECT_FLOAT_EQ(o->rect.y, c.y) << static_cast<int>(c.position);
        EXPECT_FLOAT_EQ(o->rect.w, 320);
        EXPECT_FLOAT_EQ(o->rect.h, 50);
        EXPECT_FALSE(overlays->blocksInput());
        EXPECT_EQ(overlays->items().size(), 1u) << "one banner per instance name";
    }
    // The screen turns: the banner keeps its anchor.
    platform->setScreenSize(720, 1280);
    // The new screen size reaches the overlays during a frame, not inside setScreenSize.
    frame();
    const PlatformOverlay* o = overlays->find(banner->banner("defaultBanner")->overlay);
    // The last row left the banner at the bottom right with margin 10: 720 - 320 = 400 across, and
    // still 10 above the bottom.
    EXPECT_FLOAT_EQ(o->rect.x, 400);
    EXPECT_FLOAT_EQ(o->rect.y, 10);
}

TEST_F(Ads, RemovingABannerTakesOnlyThatInstanceAwayEvenWhileItStillLoads) {
    // The first and third banners share one ad unit and differ in the instance name, which is what
    // removal goes by.
    banner->showBannerRelative("unit-b", AdSize::banner(), AdPosition::TopLeft, 0, "defaultBanner");
    banner->showNativeBannerRelative("unit-n", {280, 220}, AdPosition::TopLeft, 0, "defaultNativeBanner");
    banner->showBannerRelative("unit-b", AdSize::banner(), AdPosition::BottomLeft, 0, "other");
    run(1.1);
    EXPECT_EQ(countKind(OverlayKind::Banner), 2u);
    EXPECT_EQ(countKind(OverlayKind::NativeBanner), 1u);

    banner->removeBanner("defaultBanner");
    banner->removeBanner("defaultNativeBanner"); // a native box goes only by removeNativeBanner
    // One of the two plain banners is left, "other". It has the same ad unit as the removed one
    // and must not go with it.
    EXPECT_EQ(countKind(OverlayKind::Banner), 1u);
    EXPECT_EQ(countKind(OverlayKind::NativeBanner), 1u);
    banner->removeNativeBanner("defaultNativeBanner");
    EXPECT_EQ(countKind(OverlayKind::NativeBanner), 0u);
    EXPECT_EQ(banner->banner("defaultBanner"), nullptr);

    // Shown and removed without a frame in between, so the load is still under way when its
    // instance goes.
    banner->showBannerRelative("unit-b", AdSize::banner(), AdPosition::TopLeft, 0, "late");
    banner->removeBanner("late");
    run(2);
    EXPECT_EQ(countKind(OverlayKind::Banner), 1u) << "a removed banner does not appear when its load ends";
    banner->removeBanner("never-shown"); // harmless
}

TEST_F(Ads, BannerEventsReportLoadOnceAndFailureAndShowingAgainOnlyMoves) {
    EventSink& sink = makeSink();
    // A handler that shows the banner again when it loads, as the game's handler does.
    banner->subscribeBannerEvents(BannerAdNetwork::EventHandler(sink, [&](const std::string& n, const std::string& m) {
        // Records before it shows again, so that the list keeps the order in which the events
        // arrived.
        sink.onEvent(n, m);
        // Showing a loaded instance must move it without a new load. A reload would report this
        // event again and the handler would go round in a circle.
        if (n == BannerAdNetwork::kAdLoaded)
            banner->showBannerRelative("unit-b", AdSize::banner(), AdPosition::TopCenter, 0, "defaultBanner");
    }));
    banner->showBannerRelative("unit-b", AdSize::banner(), AdPosition::TopLeft, 0, "defaultBanner");
    // Long enough for several loads, so a handler caught in that circle would leave more than one
    // event.
    run(5);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"onAdLoaded|defaultBanner"}));
    EXPECT_FLOAT_EQ(overlays->find(banner->banner("defaultBanner")->overlay)->rect.x, 480) << "moved to top centre";

    banner->showNativeBannerRelative("unit-n", {280, 220}, AdPosition::TopLeft, 0, "defaultNativeBanner");
    run(1.1);
    EXPECT_EQ(sink.events.size(), 1u) << "native boxes report no banner events";

    // Acts on later loads. The banner already on the screen stays, and it is tapped at the end of
    // this test.
    banner->setFill(false);
    banner->showBannerRelative("unit-x", AdSize::banner(), AdPosition::BottomLeft, 0, "second");
    run(1.1);
    // A failure carries the reason as its message, where the load and click events carry the
    // instance name.
    EXPECT_EQ(sink.events.back(), "onAdFailedToLoad|No fill");
    // An instance whose load failed is forgotten, so it cannot appear later.
    EXPECT_EQ(banner->banner("second"), nullptr);

    // With margin 0 the banner covers 480 to 800 across and 670 to 720 up, so this point lies
    // inside it.
    EXPECT_TRUE(overlays->tap({500, 700})); // on the top-centre banner
    frame();
    EXPECT_EQ(sink.events.back(), "onAdClicked|defaultBanner");
    EXPECT_FALSE(overlays->tap({640, 360})) << "a tap beside the banners goes to the game";
}

TEST_F(Ads, AudienceBannerViewLoadsShowsAtAPointOrEdgeAndIsHarmlessAfterRelease) {
    EventSink& sink = makeSink();
    AudienceBannerView view = audience->createBannerView("fb-b", AudienceBannerSize::Height50);
    ASSERT_TRUE(view);
    view.registerWith(sink.gameObject());
    AudienceBannerCallbacks cb;
    // The view is captured by reference and shown from inside its own load callback, so it must
    // count as loaded by the time the callback runs.
    cb.didLoad = Callback<>(sink, [&] {
        sink.events.push_back("load");
        // The arguments are the left edge and the distance from the top of the screen, not a
        // bottom-left corner.
        view.show(0, 100);
    });
    cb.willLogImpression = Callback<>(sink, [&] { sink.events.push_back("impression"); });
    view.setCallbacks(cb);
    view.show(AudienceBannerPosition::Top);
    EXPECT_EQ(view.overlay(), 0u) << "nothing to show before it has loaded";
    view.load();
    run(1.1);
    // The show happens in the load callback, so the impression it causes is given one more frame
    // to arrive.
    frame();
    EXPECT_EQ(sink.events, (std::vector<std::string>{"load", "impression"}));
    const PlatformOverlay* o = overlays->find(view.overlay());
    ASSERT_NE(o, nullptr);
    EXPECT_FLOAT_EQ(o->rect.x, 0);
    EXPECT_FLOAT_EQ(o->rect.y, 720 - 100 - 50); // 100 below the top
    // The size fixes just the height of 50. The width is that of the screen, unlike the 320 of the
    // other network's banners.
    EXPECT_FLOAT_EQ(o->rect.w, 1280);

    view.show(AudienceBannerPosition::Bottom);
    // No frame is run, so moving a visible view takes effect inside show.
    EXPECT_FLOAT_EQ(overlays->find(view.overlay())->rect.y, 0);
    view.show(AudienceBannerPosition::Custom); // does nothing
    EXPECT_FLOAT_EQ(overlays->find(view.overlay())->rect.y, 0);
    EXPECT_EQ(sink.events.size(), 2u) << "one impression per view";

    // Copying the handle does not make a second view. Both refer to the same one, as the release
    // below shows.
    AudienceBannerView copy = view;
    view.release();
    EXPECT_FALSE(view);
    EXPECT_FALSE(copy) << "every handle sees the release";
    // A handle has three states: empty when it never got a view, true while its view lives, and
    // false but not empty after the release.
    EXPECT_FALSE(view.empty()) << "it still refers to the released view";
    EXPECT_TRUE(overlays->items().empty());
    view.show(AudienceBannerPosition::Top);
    view.load();
    view.release();
    // Time for a load wrongly started on the released view to end and show itself.
    run(2);
    EXPECT_TRUE(overlays->items().empty());
    EXPECT_EQ(audience->liveAds(), 0u);
}

// --- callbacks and destroyed listeners ---------------------------------------------------------------

TEST_F(Ads, EventsAreNotDeliveredToADestroyedListener) {
    EventSink& gone = makeSink("Gone");
    EventSink& stays = makeSink("Stays");
    banner->subscribeBannerEvents(BannerAdNetwork::EventHandler::member(gone, &EventSink::onEvent));
    banner->subscribeBannerEvents(BannerAdNetwork::EventHandler::member(stays, &EventSink::onEvent));
    // Its load is still running when one of the two subscribers is destroyed, so the event comes
    // up with one listener gone.
    banner->showBannerRelative("unit-b", AdSize::banner(), AdPosition::TopLeft, 0, "defaultBanner");

    // An audience ad registered with the doomed object, with callbacks owned by it.
    AudienceInterstitial ad = audience->createInterstitial("fb-i");
    ad.registerWith(gone.gameObject());
    AudienceInterstitialCallbacks cb;
    // The callback is owned by the same object the ad is registered with, so the ad and its
    // callback lose their owner together.
    cb.didLoad = Callback<>::member(gone, &EventSink::onSignal);
    ad.setCallbacks(cb);
    ad.load();

    // A video result whose owner goes while the video plays.
    video->setLoadDelay(0);
    video->initialize("game", true);
    frame();
    video->show("rewardedVideo", VideoAdNetwork::ResultCallback::member(gone, &EventSink::onResult));

    // The object goes at once, so the reference named gone must not be used after this line.
    destroyNow(gone);
    // Covers the end of the video and the loads still under way, so every event that could reach
    // the destroyed object has had its time.
    run(video->showSeconds() + 1.5);
    // The total is shared by all sinks. A delivery to the destroyed sink would raise it, although
    // that sink's own list can no longer be read.
    EXPECT_EQ(EventSink::total, 1) << "only the live listener heard anything";
    EXPECT_EQ(stays.events, (std::vector<std::string>{"onAdLoaded|defaultBanner"}));
    EXPECT_FALSE(ad) << "an ad goes with the object it was registered with";
    EXPECT_EQ(audience->liveAds(), 0u);
}

TEST_F(Ads, HandlesOutliveTheirWorldHarmlessly) {
    AudienceBannerView view;
    EXPECT_TRUE(view.empty());
    view.load(); // an empty handle does nothing
    {
        // A second world with its own networks, destroyed at the end of this block while the
        // handle outside lives on.
        World other;
        installPlatform(other);
        view = other.service<AudienceNetwork>()->createBannerView("fb-b", AudienceBannerSize::Height90);
        EXPECT_TRUE(view);
    }
    // The view went with its world and nobody called release, so the handle must find out by
    // itself that its view is gone.
    EXPECT_FALSE(view);
    view.load();
    view.show(AudienceBannerPosition::Top);
    view.release();
    EXPECT_EQ(view.overlay(), 0u);
    // The inner world has ended, so the fixture's world is made current again for the rest of the
    // test's life.
    world.makeCurrent();
}
