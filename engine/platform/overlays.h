#pragma once
// What the platform stand-ins put on the screen: ad banners and native boxes, full-screen
// interstitials and videos, the game service's leaderboard screen. The renderer draws items()
// on top of everything else; the player closes a full-screen one with its close box (tap),
// the back key (closeTop) or, for videos, lets it run to its end.
//
// Rectangles are screen pixels with the origin at the bottom left, the same space as the UI and
// the input's pointers. Placements are in CSS pixels (the density-independent units the SDKs
// take), scaled by the screen's pixel ratio and kept inside its safe area (no notch, rounded
// corner or home bar under an ad or a close box). Placement follows the SDK convention of
// measuring from the top: an ad shown "at (x, y)" has its top-left corner x CSS pixels from the
// left of the safe area, y below its top.
//
// One overlay at a time owns the screen: while a full-screen overlay or the turn-device card is
// up, banners and native boxes are held back (not drawn, no taps), and a banner or box that
// would cover a control or a text of the game's UI is held back too until the screen under it
// is clear again. The ad networks ask fullScreenAdAllowed() before they show a full-screen ad:
// at most one per AdPacing::minGapSeconds, none in the first AdPacing::firstAfterSeconds of
// play, none while holdFullScreenAds is on (the app holds them while the game is in the
// background, so no video greets a player coming back).
//
// Times are unscaled seconds (the world's unscaledTime): ads keep loading and playing while the
// game is paused at time scale 0, as they do on a phone.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace engine {

class Platform;

enum class OverlayKind {
    Banner,        ///< a banner strip, until removed
    NativeBanner,  ///< a native ad box, until removed
    Interstitial,  ///< full screen, until closed
    VideoAd,       ///< full-screen video; ends by itself or is skipped with the close box
    RewardedVideo, ///< full-screen video that pays when it plays to its end; skippable
    Leaderboard,   ///< the game service's leaderboard screen, until closed
};

/// The nine anchors a banner can be shown at.
enum class AdPosition {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

struct OverlayRect {
    float x = 0, y = 0, w = 0, h = 0; ///< pixels, origin bottom-left
    bool contains(const Vec2& p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

/// How an overlay is placed; applied again whenever the screen size changes.
struct OverlayPlacement {
    enum class Mode { FullScreen, Anchored, FromTopLeft };
    Mode mode = Mode::FullScreen;
    AdPosition anchor = AdPosition::TopCenter; ///< Anchored
    float width = 0;                           ///< CSS pixels; 0 = the safe area's width
    float height = 0;                          ///< CSS pixels
    float margin = 0;   ///< Anchored: CSS pixels away from its top or bottom edge (middle: downwards)
    float x = 0, y = 0; ///< FromTopLeft: the top-left corner, CSS pixels from the safe area's top-left
    /// The box shrinks, keeping its shape, to at most this fraction of the safe area's width and
    /// height (0: no limit). A native box asks for one so it never takes a small phone's screen.
    Vec2 fitFraction{0};
};

/// How often the ad networks may put a full-screen ad up (interstitials and videos; a rewarded
/// video the player asked for is never held back). 0 turns a rule off; the stand-ins start with
/// both off, and the game sets its own (game::SessionOptions::adPacing).
struct AdPacing {
    double minGapSeconds = 0;     ///< at most one full-screen ad per this many seconds of play
    double firstAfterSeconds = 0; ///< none before the game has run this long (unscaled seconds)
};

struct LeaderboardRow {
    int rank = 0;
    std::string player;
    int64_t score = 0;
    std::string scoreText; ///< the score as the board shows it (a clock on a board of times)
};

struct PlatformOverlay {
    uint32_t id = 0;
    OverlayKind kind = OverlayKind::Interstitial;
    std::string source; ///< the stand-in showing it: "banner-ads", "audience", "video-ads", "game-service"
    std::string title;  ///< first line to draw: unit, placement or leaderboard id
    std::string detail; ///< second line ("Test ad", "Signed in as Player", ...)
    OverlayPlacement placement;
    OverlayRect rect;                 ///< where it is now
    OverlayRect closeRect;            ///< its close box, when closable (pixels)
    bool closable = false;            ///< has a close box; full-screen overlays do
    bool held = false;                ///< banner or box held back for now: not drawn, takes no taps
    double shownAt = 0;               ///< unscaled seconds
    double endsAt = 0;                ///< unscaled seconds at which it ends by itself; 0 = never
    std::vector<LeaderboardRow> rows; ///< Leaderboard: best first

    bool fullScreen() const { return placement.mode == OverlayPlacement::Mode::FullScreen; }
};

/// How an overlay went away, as its owner hears it.
enum class OverlayEnd {
    Finished,  ///< a video played to its end
    Closed,    ///< the player closed it (close box, back key, auto-close)
    Dismissed, ///< the system took it away without the player closing it
};

/// The stand-in that put an overlay up. Told once when the overlay goes for any reason other
/// than the owner's own remove().
class OverlayOwner {
public:
    virtual void overlayEnded(uint32_t id, OverlayEnd how) = 0;
    virtual void overlayClicked(uint32_t /*id*/) {}

protected:
    ~OverlayOwner() = default;
};

class PlatformOverlays : public WorldService {
public:
    PlatformOverlays(World& world, Platform& platform);

    /// The overlays of the current world (null without the service).
    static PlatformOverlays* get();

    // --- what the renderer and tests read ----------------------------------------------------
    /// Draw order: later items on top.
    const std::vector<PlatformOverlay>& items() const { return items_; }
    const PlatformOverlay* find(uint32_t id) const;
    /// The topmost full-screen overlay, or null.
    const PlatformOverlay* topFullScreen() const;
    /// A full-screen overlay is up: the game's UI should take no taps.
    bool blocksInput() const { return topFullScreen() != nullptr; }
    /// Some overlay lies under the screen point: a press there is the overlay's, not the UI's.
    bool coversPoint(const Vec2& point) const;
    /// The close box of a closable overlay: a square in the top-right corner of its part of the
    /// safe area, kCloseBoxSize CSS pixels.
    static OverlayRect closeBox(const PlatformOverlay& overlay) { return overlay.closeRect; }
    static constexpr float kCloseBoxSize = 56; ///< CSS pixels

    // --- what the player does (the app, the UI, scenarios) ------------------------------------
    /// Closes a closable overlay as the player would. False when there is no such overlay.
    bool close(uint32_t id);
    /// Closes the topmost closable full-screen overlay (the back key).
    bool closeTop();
    /// A tap at `point`: on a close box closes, elsewhere on an overlay clicks it. Returns true
    /// when an overlay took the tap (any tap while a full-screen overlay is up).
    bool tap(const Vec2& point);
    /// The system takes an overlay away (the app was sent to the background).
    bool dismiss(uint32_t id);
    /// Closable overlays that do not end by themselves close after `seconds` (0: never). For
    /// unattended runs (autoplay bot); applies to overlays shown from now on.
    void setAutoClose(double seconds) { autoClose_ = seconds > 0 ? seconds : 0; }

    // --- how often full-screen ads may come (the ad networks ask) ------------------------------
    void setAdPacing(const AdPacing& pacing) { pacing_ = pacing; }
    const AdPacing& adPacing() const { return pacing_; }
    /// Whether an interstitial or a video ad may go up now (see AdPacing).
    bool fullScreenAdAllowed() const;
    /// While on, no interstitial or video ad may go up (the game is in the background).
    void holdFullScreenAds(bool hold);
    /// Called as the player's acts above that come from outside a frame are made: "close-top"
    /// (closeTop) and "hold-ads" (holdFullScreenAds, with its value); for a recording of them.
    void observeActs(std::function<void(std::string_view act, bool on)> observer) { observer_ = std::move(observer); }
    /// Pixels per CSS pixel of the screen the overlays are laid out on.
    float pixelRatio() const;

    // --- what the stand-ins call -------------------------------------------------------------
    /// Puts `overlay` up (id, rect and shownAt are filled in) and returns its id.
    uint32_t add(PlatformOverlay overlay, OverlayOwner& owner);
    /// Takes an overlay down; its owner is not told.
    void remove(uint32_t id);
    void place(uint32_t id, const OverlayPlacement& placement);
    /// The clock overlays run on: the world's unscaled time.
    double now() const;

    /// Taps from the input's pointers, overlays that reached their end, layout on resize.
    void onInput(World& world) override;

private:
    struct Entry {
        uint32_t id;
        OverlayOwner* owner;
    };
    int indexOf(uint32_t id) const;
    void layout(PlatformOverlay& overlay) const;
    bool end(uint32_t id, OverlayEnd how);
    /// Holds back the banners and boxes that may not show this frame.
    void holdCovered();

    World& world_;
    Platform& platform_;
    std::function<void(std::string_view, bool)> observer_;
    std::vector<PlatformOverlay> items_;
    std::vector<Entry> owners_;    // parallel to items_
    std::vector<uint32_t> ending_; // scratch, kept to avoid allocating each frame
    uint32_t nextId_ = 1;
    double autoClose_ = 0;
    AdPacing pacing_;
    bool holdFullScreen_ = false;
    double lastFullScreenAd_ = -1;       // unscaled seconds; -1: none yet
    std::vector<OverlayRect> keepClear_; // scratch: the UI's controls and texts on screen
    int layoutWidth_ = 0, layoutHeight_ = 0;
    float layoutRatio_ = 0;
    ScreenInsets layoutInsets_;
};

} // namespace engine
