#pragma once
// What the three ad network stand-ins share: they behave like real SDKs in test mode. An ad that
// is asked for loads for `loadDelay` seconds and then is ready, or fails when the network has no
// fill for it; fill is always (the default), never, or a rate drawn from a seeded generator, so a
// run with the same seed fills the same loads. Shows are overlays (overlays.h). Every SDK event
// is queued and delivered from the network's own frame step (frame step 3), on the main thread,
// never from inside the call that caused it.
//
// The knobs below are for tests and scenarios; the game only uses the SDK calls of each network.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/overlays.h"

namespace engine {

/// The outcome of a shown video, as the video network reports it.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

/// Banner sizes in pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize banner() { return {320, 50}; }
};

enum class FillMode { Always, Never, Rate };

/// Whether a load finds an ad.
class AdFill {
public:
    void set(bool always) { mode_ = always ? FillMode::Always : FillMode::Never; }
    /// Each load fills with probability `rate` (clamped to 0..1); the generator restarts at `seed`.
    void setRate(double rate, uint64_t seed);
    /// One load attempt.
    bool draw();
    FillMode mode() const { return mode_; }
    double rate() const { return rate_; }

private:
    FillMode mode_ = FillMode::Always;
    double rate_ = 1;
    uint64_t state_ = 0;
};

/// One ad that loads: asked for, then ready or failed once its load time is over.
struct AdLoad {
    enum class State { Idle, Loading, Ready, Failed };
    State state = State::Idle;
    std::string unitId;
    double doneAt = 0;     ///< unscaled seconds; Loading only
    bool willFill = false; ///< decided when the load starts
    bool ready() const { return state == State::Ready; }
};

class AdNetwork : public WorldService, protected OverlayOwner {
public:
    ~AdNetwork() override = default;

    // --- test-mode knobs (scenarios, tests) ---------------------------------------------------
    /// Fill always / never from now on. Ads already loaded stay ready.
    void setFill(bool fill) { fill_.set(fill); }
    void setFillRate(double rate, uint64_t seed) { fill_.setRate(rate, seed); }
    /// True: fill always, and every ad asked for (loading or failed) is ready now. False: fill
    /// never, ads ready now are gone (silently) and loads in flight will fail.
    void setReady(bool ready);
    void setLoadDelay(double seconds) { loadDelay_ = seconds > 0 ? seconds : 0; }
    double loadDelay() const { return loadDelay_; }
    /// How long a video plays before it ends by itself.
    void setShowSeconds(double seconds) { showSeconds_ = seconds > 0.01 ? seconds : 0.01; }
    double showSeconds() const { return showSeconds_; }
    /// How rewarded videos end when nobody skips them: Finished (the default) or Skipped after
    /// showSeconds; Failed: the show fails at once and nothing appears.
    void setRewardResult(ShowResult result) { rewardResult_ = result; }
    ShowResult rewardResult() const { return rewardResult_; }
    const AdFill& fill() const { return fill_; }
    /// The overlays' source name of this network.
    const char* source() const { return source_; }

    void onInput(World& world) override;

protected:
    AdNetwork(World& world, PlatformOverlays& overlays, const char* source);

    /// Starts loading `ad` for `unitId` now.
    void request(AdLoad& ad, std::string_view unitId);
    /// Ends a load: Ready or Failed, then loadFinished().
    void finish(AdLoad& ad, bool filled);
    /// Queues an event for this network's next frame step.
    void post(std::function<void()> event);
    double now() const { return overlays_.now(); }
    /// An overlay of this network showing `unit` as a test ad.
    PlatformOverlay adOverlay(OverlayKind kind, std::string_view unit, bool closable) const;

    /// Appends every load the network holds to `out` (the frame step and setReady walk them).
    virtual void collectLoads(std::vector<AdLoad*>& out) = 0;
    /// A load just became Ready or Failed; post the SDK's events for it.
    virtual void loadFinished(AdLoad& ad) = 0;
    /// Called each frame step before events go out: timers of the network's own.
    virtual void advance() {}

    World& world_;
    PlatformOverlays& overlays_;

private:
    const char* source_;
    AdFill fill_;
    double loadDelay_ = 1.0;
    double showSeconds_ = 5.0;
    ShowResult rewardResult_ = ShowResult::Finished;
    std::vector<std::function<void()>> events_, delivering_;
    std::vector<AdLoad*> loads_; // scratch for collectLoads, reused every frame
};

} // namespace engine
