/*
 * Takes banners, native boxes, one interstitial and one rewarded video from request to screen:
 * loadFinished() receives the result of each load, and a loaded ad that is shown becomes an
 * overlay whose id is kept here. Banners go up as soon as they are loaded, while the two
 * full-screen ads wait for a show call. overlayEnded() and overlayClicked() find the ad again by
 * its overlay id, where 0 means not on screen. A banner that is over is only flagged gone and
 * stays in the list until advance() erases it. Events pass through emit(), which posts them for
 * later delivery.
 */
#include "engine/platform/banner_ad_network.h"

#include <algorithm>

namespace engine {

BannerAdNetwork::BannerAdNetwork(World& world, PlatformOverlays& overlays) : AdNetwork(world, overlays, "banner-ads") {}

BannerAdNetwork::~BannerAdNetwork() = default;

BannerAdNetwork* BannerAdNetwork::get() {
    World* w = World::current();
    return w ? w->service<BannerAdNetwork>() : nullptr;
}

void BannerAdNetwork::initialize(std::string_view appId) {
    appId_ = std::string(appId);
    initialized_ = true;
}

// --- interstitial and rewarded video ------------------------------------------------------------

void BannerAdNetwork::loadInterstitial(std::string_view unitId) { request(interstitial_, unitId); }

void BannerAdNetwork::showInterstitial() {
    // The pacing check counts here too: when it says no, the loaded ad is kept for a later try.
    if (!isInterstitialReady()) return;
    interstitial_.state = AdLoad::State::Idle; // used up; the game loads the next one
    interstitialOverlay_ = overlays_.add(adOverlay(OverlayKind::Interstitial, interstitial_.unitId, true), *this);
}

void BannerAdNetwork::loadRewardedVideo(std::string_view unitId) { request(rewarded_, unitId); }

void BannerAdNetwork::showRewardedVideo() {
    if (!rewarded_.ready()) return;
    // Spent before the outcome is looked at, so a show that fails also needs a new load.
    rewarded_.state = AdLoad::State::Idle;
    if (rewardResult() == ShowResult::Failed) {
        emit(rewardedHandlers_, kRewardedFailedToShow, rewarded_.unitId);
        return;
    }
    // Fixed at the start: if rewardResult() changes while the video plays, this video still ends
    // as decided here.
    rewardedOutcome_ = rewardResult();
    PlatformOverlay o = adOverlay(OverlayKind::RewardedVideo, rewarded_.unitId, true);
    // An absolute time on the now() clock: started at 100 with 30 seconds to show, it ends at 130.
    o.endsAt = now() + showSeconds();
    rewardedOverlay_ = overlays_.add(std::move(o), *this);
    emit(rewardedHandlers_, kRewardedStarted, rewarded_.unitId);
}

// --- banners ------------------------------------------------------------------------------------

BannerAdNetwork::Banner* BannerAdNetwork::findBanner(std::string_view instanceName, bool native) {
    // Gone entries are skipped, so a name can be used again before advance() has swept its old
    // banner. A banner and a native box may share a name.
    for (auto& b : banners_)
        if (!b->gone && b->native == native && b->instanceName == instanceName) return b.get();
    return nullptr;
}

const BannerAdNetwork::Banner* BannerAdNetwork::banner(std::string_view instanceName, bool native) const {
    // The cast is sound because findBanner() changes nothing; it only lacks const since its other
    // callers write to the result.
    return const_cast<BannerAdNetwork*>(this)->findBanner(instanceName, native);
}

OverlayPlacement BannerAdNetwork::placementOf(const Banner& b) {
    OverlayPlacement p;
    p.mode = OverlayPlacement::Mode::Anchored;
    p.anchor = b.position;
    // A width or height of zero or less becomes 1, so 320 x 0 is placed as 320 x 1.
    p.width = static_cast<float>(std::max(1, b.size.width));
    p.height = static_cast<float>(std::max(1, b.size.height));
    p.margin = static_cast<float>(b.marginY);
    // A native box of 280 x 220 would take most of a small phone's screen: it shrinks to a
    // corner's share of it.
    if (b.native) p.fitFraction = Vec2(0.22f, 0.31f);
    return p;
}

// Three cases for a name in use: the same unit on screen moves, the same unit still loading only
// gets its new place stored, and another unit takes the old overlay down and loads anew.
void BannerAdNetwork::showRelative(std::string_view unitId, AdSize size, AdPosition position, int marginY,
                                   std::string_view instanceName, bool native) {
    Banner* b = findBanner(instanceName, native);
    if (!b) {
        // Each Banner has its own allocation, so growing the list does not move it; collectLoads()
        // hands out pointers to the AdLoad inside.
        banners_.push_back(std::make_unique<Banner>());
        b = banners_.back().get();
        b->instanceName = std::string(instanceName);
        b->native = native;
    }
    // Stored before the early returns below, because placementOf() reads these fields both for a
    // move and when a pending load finishes.
    b->size = size;
    b->position = position;
    b->marginY = marginY;
    bool sameUnit = b->load.unitId == unitId;
    if (sameUnit && b->overlay) {
        overlays_.place(b->overlay, placementOf(*b)); // already showing: only moves
        return;
    }
    if (sameUnit && b->load.state == AdLoad::State::Loading) return; // shows where asked once loaded
    // The old unit leaves the screen now, and its place stays empty until the new one has loaded.
    if (b->overlay) {
        overlays_.remove(b->overlay);
        b->overlay = 0;
    }
    request(b->load, unitId);
}

void BannerAdNetwork::remove(std::string_view instanceName, bool native) {
    Banner* b = findBanner(instanceName, native);
    if (!b) return;
    if (b->overlay) overlays_.remove(b->overlay);
    b->overlay = 0;
    b->gone = true; // a load in flight is dropped with it
}

void BannerAdNetwork::showBannerRelative(std::string_view unitId, AdSize size, AdPosition position, int marginY,
                                         std::string_view instanceName) {
    showRelative(unitId, size, position, marginY, instanceName, false);
}

void BannerAdNetwork::removeBanner(std::string_view instanceName) { remove(instanceName, false); }

void BannerAdNetwork::showNativeBannerRelative(std::string_view unitId, AdSize size, AdPosition position, int marginY,
                                               std::string_view instanceName) {
    showRelative(unitId, size, position, marginY, instanceName, true);
}

void BannerAdNetwork::removeNativeBanner(std::string_view instanceName) { remove(instanceName, true); }

// --- events -------------------------------------------------------------------------------------

void BannerAdNetwork::subscribeBannerEvents(EventHandler handler) { bannerHandlers_.push_back(std::move(handler)); }

void BannerAdNetwork::subscribeRewardedVideoEvents(EventHandler handler) {
    rewardedHandlers_.push_back(std::move(handler));
}

// `handlers` is captured by reference, so it must be a list that outlives the posted call, as the
// two member lists do. The list is read at delivery: a handler subscribed after emit() but before
// that still gets the event. The count is then fixed, so one subscribed during delivery waits for
// the next event.
void BannerAdNetwork::emit(std::vector<EventHandler>& handlers, std::string name, std::string message) {
    post([&handlers, name = std::move(name), message = std::move(message)] {
        std::erase_if(handlers, [](const EventHandler& h) { return !h.live(); });
        // Each handler copied before its call: a handler may subscribe another one.
        for (size_t i = 0, n = handlers.size(); i < n; ++i) {
            EventHandler h = handlers[i];
            h(name, message);
        }
    });
}

void BannerAdNetwork::collectLoads(std::vector<AdLoad*>& out) {
    out.push_back(&interstitial_);
    out.push_back(&rewarded_);
    for (auto& b : banners_)
        if (!b->gone) out.push_back(&b->load);
}

// Ads are told apart by the address of their AdLoad, so these objects must stay where they are
// while a load runs.
void BannerAdNetwork::loadFinished(AdLoad& ad) {
    if (&ad == &rewarded_) {
        if (ad.ready()) emit(rewardedHandlers_, kRewardedLoaded, ad.unitId);
        else emit(rewardedHandlers_, kRewardedFailedToLoad, kNoFill);
        return;
    }
    if (&ad == &interstitial_) return; // the game asks isInterstitialReady()
    for (auto& b : banners_) {
        if (&b->load != &ad) continue;
        if (ad.ready()) {
            // The load is spent on the overlay; a banner on screen is no longer a ready ad.
            ad.state = AdLoad::State::Idle;
            PlatformOverlay o =
                adOverlay(b->native ? OverlayKind::NativeBanner : OverlayKind::Banner, ad.unitId, false);
            // Uses the position as it is now, including changes asked for during the load.
            o.placement = placementOf(*b);
            b->overlay = overlays_.add(std::move(o), *this);
            if (!b->native) emit(bannerHandlers_, kAdLoaded, b->instanceName);
        } else {
            // Frees the instance name, so the next show makes a new Banner and a new request.
            b->gone = true;
            if (!b->native) emit(bannerHandlers_, kAdFailedToLoad, kNoFill);
        }
        return;
    }
}

void BannerAdNetwork::advance() {
    // Erasing is left to this step because loadFinished() and overlayEnded() set the flag while
    // looping over banners_.
    std::erase_if(banners_, [](const std::unique_ptr<Banner>& b) { return b->gone; });
}

void BannerAdNetwork::overlayEnded(uint32_t id, OverlayEnd how) {
    if (id == interstitialOverlay_) {
        interstitialOverlay_ = 0;
        return;
    }
    if (id == rewardedOverlay_) {
        rewardedOverlay_ = 0;
        // The reward needs both a video that ran to its end and an outcome of Finished recorded at
        // its start. Completed is sent before closed; a skipped video sends closed alone.
        if (how == OverlayEnd::Finished && rewardedOutcome_ == ShowResult::Finished)
            emit(rewardedHandlers_, kRewardedCompleted, "1");
        emit(rewardedHandlers_, kRewardedClosed, rewarded_.unitId);
        return;
    }
    for (auto& b : banners_)
        if (b->overlay == id) {
            // The overlay is already down, so only the entry is retired, without an event.
            b->overlay = 0;
            b->gone = true;
        }
}

void BannerAdNetwork::overlayClicked(uint32_t id) {
    for (auto& b : banners_)
        if (b->overlay == id && !b->native) emit(bannerHandlers_, kAdClicked, b->instanceName);
}

} // namespace engine
