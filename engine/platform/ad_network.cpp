/*
 * Runs the timed loads and the event queue shared by the ad networks. A load gets its due time and
 * its outcome when it is requested. Each frame step first calls advance(), then finishes the loads
 * that are due, then runs the queued events, so events posted by loadFinished() in a step go out
 * in that same step.
 */
#include "engine/platform/ad_network.h"

#include <algorithm>

namespace engine {

void AdFill::setRate(double rate, uint64_t seed) {
    mode_ = FillMode::Rate;
    rate_ = std::clamp(rate, 0.0, 1.0);
    state_ = seed;
}

bool AdFill::draw() {
    if (mode_ != FillMode::Rate) return mode_ == FillMode::Always;
    // splitmix64: the same seed gives the same fills on every build and library.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // Keeps the top 53 bits and divides by 2^53, so `unit` can be 0 but not 1.
    double unit = static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0); // [0, 1)
    return unit < rate_;
}

AdNetwork::AdNetwork(World& world, PlatformOverlays& overlays, const char* source)
    : world_(world), overlays_(overlays), source_(source) {}

PlatformOverlay AdNetwork::adOverlay(OverlayKind kind, std::string_view unit, bool closable) const {
    PlatformOverlay o;
    o.kind = kind;
    o.source = source_;
    o.title = std::string(unit);
    o.detail = "Test ad";
    o.closable = closable;
    return o;
}

// Asking again while the ad is loading restarts its time and draws a new outcome. At time 10 with
// a delay of 1 it is due at 11.
void AdNetwork::request(AdLoad& ad, std::string_view unitId) {
    ad.unitId = std::string(unitId);
    ad.state = AdLoad::State::Loading;
    ad.doneAt = now() + loadDelay_;
    ad.willFill = fill_.draw();
}

void AdNetwork::finish(AdLoad& ad, bool filled) {
    ad.state = filled ? AdLoad::State::Ready : AdLoad::State::Failed;
    loadFinished(ad);
}

void AdNetwork::post(std::function<void()> event) { events_.push_back(std::move(event)); }

void AdNetwork::setReady(bool ready) {
    fill_.set(ready);
    loads_.clear();
    collectLoads(loads_);
    for (AdLoad* ad : loads_) {
        if (ready) {
            // An Idle ad, never asked for or already used up, is left alone.
            bool asked =
                ad->state == AdLoad::State::Loading || (ad->state == AdLoad::State::Failed && !ad->unitId.empty());
            if (asked) finish(*ad, true);
        } else if (ad->state == AdLoad::State::Ready) {
            ad->state = AdLoad::State::Failed; // withdrawn: no event, as if it had expired
        } else if (ad->state == AdLoad::State::Loading) {
            ad->willFill = false;
        }
    }
    loads_.clear();
}

void AdNetwork::onInput(World&) {
    advance();
    const double t = now();
    loads_.clear();
    collectLoads(loads_);
    for (AdLoad* ad : loads_)
        if (ad->state == AdLoad::State::Loading && ad->doneAt <= t) finish(*ad, ad->willFill);
    loads_.clear();

    // Events posted while these run wait for the next frame step.
    if (events_.empty()) return;
    // The loop walks one vector while post() appends to the other, so a callback that posts cannot
    // invalidate the loop.
    delivering_.swap(events_);
    for (auto& event : delivering_) event();
    delivering_.clear();
}

} // namespace engine
