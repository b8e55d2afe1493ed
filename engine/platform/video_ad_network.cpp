/*
 * Takes each placement's ad from loading through showing to loading again, with at most one video
 * on screen. initialize requests the first loads, show turns a ready ad into an overlay and notes
 * it in showing_, and overlayEnded clears that note, requests the next load and reports the
 * result. advance retries failed loads after a delay. Until initialize has run, placements_ is
 * empty, so no placement is found and each show reports Failed.
 */
#include "engine/platform/video_ad_network.h"

namespace engine {

VideoAdNetwork::VideoAdNetwork(World& world, PlatformOverlays& overlays) : AdNetwork(world, overlays, "video-ads") {}

VideoAdNetwork::~VideoAdNetwork() = default;

VideoAdNetwork* VideoAdNetwork::get() {
    World* w = World::current();
    return w ? w->service<VideoAdNetwork>() : nullptr;
}

void VideoAdNetwork::setPlacements(std::vector<std::string> placements, std::string defaultPlacement) {
    // names_ and placements_ are matched by index, so the names must not change once initialize
    // has sized placements_.
    if (initialized_) return;
    names_ = std::move(placements);
    defaultPlacement_ = std::move(defaultPlacement);
}

void VideoAdNetwork::initialize(std::string_view gameId, bool testMode) {
    if (initialized_) return;
    initialized_ = true;
    gameId_ = std::string(gameId);
    testMode_ = testMode;
    // Sized before the first request and not resized afterwards, so the AdLoad pointers that
    // collectLoads hands out stay valid.
    placements_.assign(names_.size(), Placement{});
    for (size_t i = 0; i < names_.size(); ++i) request(placements_[i].load, names_[i]);
}

const VideoAdNetwork::Placement* VideoAdNetwork::find(std::string_view id) const {
    // Bounded by placements_, not names_: before initialize the names exist but have no placement
    // to point to. With a duplicate name the first one is found.
    for (size_t i = 0; i < placements_.size(); ++i)
        if (names_[i] == id) return &placements_[i];
    return nullptr;
}

VideoAdNetwork::Placement* VideoAdNetwork::find(std::string_view id) {
    return const_cast<Placement*>(static_cast<const VideoAdNetwork*>(this)->find(id));
}

bool VideoAdNetwork::isReady(std::string_view placementId) const {
    const Placement* p = find(placementId);
    // The default placement's video is a full-screen ad the player did not ask for: paced.
    return p && p->load.ready() && (placementId != defaultPlacement_ || overlays_.fullScreenAdAllowed());
}

// An empty callback posts nothing. Otherwise the callback moves into the posted function together
// with its result, so it needs nothing from showing_ by the time it runs.
void VideoAdNetwork::report(ResultCallback onResult, ShowResult result) {
    if (!onResult) return;
    post([onResult = std::move(onResult), result] { onResult(result); });
}

void VideoAdNetwork::show(std::string_view placementId, ResultCallback onResult) {
    Placement* p = find(placementId);
    // isReady includes the pacing of the default placement, so a loaded video still reports Failed
    // while full-screen ads are held back.
    if (showing_.overlay || !p || !isReady(placementId)) {
        report(std::move(onResult), ShowResult::Failed);
        return;
    }
    if (rewardResult() == ShowResult::Failed) {
        request(p->load, placementId); // the SDK drops the ad it could not play and loads another
        report(std::move(onResult), ShowResult::Failed);
        return;
    }
    p->load.state = AdLoad::State::Idle; // loads again when the video ends
    PlatformOverlay o = adOverlay(placementId == defaultPlacement_ ? OverlayKind::VideoAd : OverlayKind::RewardedVideo,
                                  placementId, true);
    if (!testMode_) o.detail.clear();
    // An absolute time: shown at 100 with showSeconds() at 15, the video ends at 115.
    o.endsAt = now() + showSeconds();
    showing_.overlay = overlays_.add(std::move(o), *this);
    showing_.placement = std::string(placementId);
    // Fixed at the start, so changing the reward result during a video affects only later shows.
    showing_.outcome = rewardResult();
    showing_.onResult = std::move(onResult);
}

void VideoAdNetwork::overlayEnded(uint32_t id, OverlayEnd how) {
    // 0 means no video is showing. Without the second test an id of 0 would match an idle showing_
    // and report an end that never happened.
    if (id != showing_.overlay || id == 0) return;
    ShowResult result = how == OverlayEnd::Finished ? showing_.outcome : ShowResult::Skipped;
    // The callback and the placement name are moved out before the reset wipes them. The reset
    // comes before the new request and the report, so the network is already free for another show
    // by then.
    ResultCallback onResult = std::move(showing_.onResult);
    std::string placement = std::move(showing_.placement);
    showing_ = Showing{};
    if (Placement* p = find(placement)) request(p->load, placement);
    report(std::move(onResult), result);
}

void VideoAdNetwork::collectLoads(std::vector<AdLoad*>& out) {
    for (auto& p : placements_) out.push_back(&p.load);
}

void VideoAdNetwork::loadFinished(AdLoad&) {} // the game polls isReady; failures retry in advance()

// Each failed load waits once. A failure first seen at t = 10 with a loadDelay of 2 sets retryAt
// to 12, and the first step at or after 12 requests the ad again. Any state other than Failed
// clears the mark, so a later failure gets a full wait of its own.
void VideoAdNetwork::advance() {
    const double t = now();
    for (size_t i = 0; i < placements_.size(); ++i) {
        Placement& p = placements_[i];
        if (p.load.state != AdLoad::State::Failed) {
            p.retrying = false;
        } else if (!p.retrying) {
            p.retrying = true;
            p.retryAt = t + loadDelay();
        } else if (p.retryAt <= t) {
            p.retrying = false;
            request(p.load, names_[i]);
        }
    }
}

} // namespace engine
