/*
 * Keeps a stack of overlays drawn over the game, turns their placements into pixel rectangles and
 * routes taps and endings to the owners that put them up. An owner hands an overlay to add(),
 * which stamps it, lays it out and stores it. From then on onInput() runs the frame: it lays out
 * again if the screen changed, decides which boxes are held back, delivers taps, then ends what
 * has timed out. The overlay list and the owner list share one index, so both must change
 * together. Owner callbacks may change the lists, so ids rather than indexes or pointers are
 * carried across them.
 */
#include "engine/platform/overlays.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/turn_device_screen.h"
#include "engine/ui/ui_system.h"

namespace engine {

PlatformOverlays::PlatformOverlays(World& world, Platform& platform) : world_(world), platform_(platform) {}

PlatformOverlays* PlatformOverlays::get() {
    World* w = World::current();
    return w ? w->service<PlatformOverlays>() : nullptr;
}

// The index returned is good for both items_ and owners_, until either list changes.
int PlatformOverlays::indexOf(uint32_t id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) return static_cast<int>(i);
    return -1;
}

// Id 0 stands for no overlay, since ids start at 1. The pointer is into items_, so adding or
// removing an overlay can leave it dangling.
const PlatformOverlay* PlatformOverlays::find(uint32_t id) const {
    int i = id ? indexOf(id) : -1;
    return i < 0 ? nullptr : &items_[static_cast<size_t>(i)];
}

const PlatformOverlay* PlatformOverlays::topFullScreen() const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->fullScreen()) return &*it;
    return nullptr;
}

// Held boxes are skipped because they are not drawn, so a press there must still reach the game's
// UI.
bool PlatformOverlays::coversPoint(const Vec2& point) const {
    for (const auto& o : items_)
        if (!o.held && o.rect.contains(point)) return true;
    return false;
}

double PlatformOverlays::now() const { return world_.time().unscaledTime; }

float PlatformOverlays::pixelRatio() const { return platform_.pixelRatio(); }

bool PlatformOverlays::fullScreenAdAllowed() const {
    if (holdFullScreen_) return false;
    const double t = now();
    // The comparisons are strict: with a gap of 60 and the last ad put up at 100, a request at
    // 159.9 is refused and one at 160 passes.
    if (pacing_.firstAfterSeconds > 0 && t < pacing_.firstAfterSeconds) return false;
    return !(pacing_.minGapSeconds > 0 && lastFullScreenAd_ >= 0 && t - lastFullScreenAd_ < pacing_.minGapSeconds);
}

// --- layout ------------------------------------------------------------------------------------

void PlatformOverlays::layout(PlatformOverlay& o) const {
    const float sw = static_cast<float>(platform_.width());
    const float sh = static_cast<float>(platform_.height());
    const float ratio = platform_.pixelRatio();
    // The safe area: the insets, unless they would leave no room.
    ScreenInsets in = platform_.safeInsets();
    // On a 1080 pixel wide screen, side insets of 300 each add up to 600, over the 540 limit, so
    // all four insets are dropped, not just the side ones.
    if (in.left + in.right >= sw * 0.5f || in.top + in.bottom >= sh * 0.5f) in = {};
    const float left = in.left, bottom = in.bottom, safeW = sw - in.left - in.right, safeH = sh - in.top - in.bottom;
    const OverlayPlacement& p = o.placement;
    if (p.mode == OverlayPlacement::Mode::FullScreen) {
        o.rect = {0, 0, sw, sh};
    } else {
        float w = p.width > 0 ? std::min(p.width * ratio, safeW) : safeW;
        float h = std::min(p.height * ratio, safeH);
        if (p.fitFraction.x > 0 && p.fitFraction.y > 0 && w > 0 && h > 0) {
            // One factor for both sides keeps the shape. A 900 by 750 box limited to half of a
            // 1080 by 1920 safe area gets min(1, 0.6, 1.28) = 0.6 and becomes 540 by 450. The 1
            // stops a small box from being enlarged.
            const float k = std::min({1.0f, safeW * p.fitFraction.x / w, safeH * p.fitFraction.y / h});
            w *= k;
            h *= k;
        }
        if (p.mode == OverlayPlacement::Mode::FromTopLeft) {
            const float x = std::clamp(left + p.x * ratio, left, left + safeW - w);
            // The placement measures down from the top while y grows upwards, so the offset and
            // the box's own height are both subtracted. The clamp pulls a corner given beyond the
            // edge back inside.
            const float y = std::clamp(bottom + safeH - p.y * ratio - h, bottom, bottom + safeH - h);
            o.rect = {x, y, w, h};
        } else {
            // Relies on AdPosition listing its anchors row by row, three to a row: BottomCenter is
            // 7, giving column 1 and row 2. Reordering the enum would move banners.
            const int a = static_cast<int>(p.anchor);
            const int column = a % 3; // left, centre, right
            const int row = a / 3;    // top, middle, bottom
            const float margin = p.margin * ratio;
            float x = column == 0 ? left : column == 1 ? left + (safeW - w) * 0.5f : left + safeW - w;
            float y = row == 0   ? bottom + safeH - h - margin
                      : row == 1 ? bottom + (safeH - h) * 0.5f - margin
                                 : bottom + margin;
            o.rect = {x, y, w, h};
        }
    }
    // The close box: a finger's size, in the top-right corner of the overlay's safe part.
    const float boxLeft = std::max(o.rect.x, left), boxBottom = std::max(o.rect.y, bottom);
    const float boxRight = std::min(o.rect.x + o.rect.w, left + safeW);
    const float boxTop = std::min(o.rect.y + o.rect.h, bottom + safeH);
    // The box shrinks to fit a small overlay. With no overlap with the safe area the size becomes
    // 0, and a rectangle of no size contains no point.
    const float size = std::max(0.0f, std::min({kCloseBoxSize * ratio, boxRight - boxLeft, boxTop - boxBottom}));
    o.closeRect = {boxRight - size, boxTop - size, size, size};
}

// Recomputes the held flag from scratch for every box, so a box comes back by itself once nothing
// is in its way.
void PlatformOverlays::holdCovered() {
    bool anyBox = false;
    for (const auto& o : items_) anyBox = anyBox || !o.fullScreen();
    if (!anyBox) return;
    const bool fullUp = topFullScreen() != nullptr;
    const auto* turn = world_.service<TurnDeviceScreen>();
    const bool turnUp = turn && turn->showing();
    // What the player sees of the game's UI: controls and texts drawn after the last opaque
    // cover over the whole screen (a panel's shade hides what lies under it).
    keepClear_.clear();
    if (!fullUp && !turnUp)
        if (auto* ui = world_.service<UiSystem>()) {
            const Rect safe = safeRectOf(world_);
            ui->visit(world_, [&](const UiSystem::Node& n) {
                const GameObject& g = n.object;
                const Rect& r = n.layout.rect;
                if (const auto* img = g.GetComponent<Image>(); img && img->enabled() && img->color.a >= 0.3f &&
                                                               r.min.x <= safe.min.x && r.min.y <= safe.min.y &&
                                                               r.max.x >= safe.max.x && r.max.y >= safe.max.y) {
                    // What was gathered so far lies under this cover, so it no longer needs
                    // protecting; nodes visited later are collected afresh.
                    keepClear_.clear();
                    return;
                }
                const auto* b = g.GetComponent<Button>();
                const auto* t = g.GetComponent<Text>();
                const bool control = (b && b->enabled()) || g.GetComponent<TouchControl>() || g.GetComponent<Slider>();
                const bool text = t && t->enabled() && !t->text.empty() && t->color.a >= 0.05f;
                if (control || text) keepClear_.push_back({r.min.x, r.min.y, r.size().x, r.size().y});
            });
        }
    for (auto& o : items_) {
        if (o.fullScreen()) continue;
        bool held = fullUp || turnUp;
        for (const OverlayRect& c : keepClear_) {
            if (held) break;
            // Width and height of the overlap, negative when the two are apart. Both must exceed
            // one pixel, so a banner that merely touches a button's edge through rounding stays
            // up.
            const float w = std::min(o.rect.x + o.rect.w, c.x + c.w) - std::max(o.rect.x, c.x);
            const float h = std::min(o.rect.y + o.rect.h, c.y + c.h) - std::max(o.rect.y, c.y);
            held = w > 1 && h > 1;
        }
        o.held = held;
    }
}

// --- the stand-ins' side -----------------------------------------------------------------------

uint32_t PlatformOverlays::add(PlatformOverlay overlay, OverlayOwner& owner) {
    overlay.id = nextId_++;
    overlay.shownAt = now();
    // A rewarded video does not set this time, so watching one does not delay the next paced ad.
    if (overlay.kind == OverlayKind::Interstitial || overlay.kind == OverlayKind::VideoAd)
        lastFullScreenAd_ = overlay.shownAt;
    // An overlay that brings its own end time keeps it. With auto-close at 2, one shown at 10
    // without an end time ends at 12.
    if (autoClose_ > 0 && overlay.closable && overlay.endsAt <= 0) overlay.endsAt = overlay.shownAt + autoClose_;
    layout(overlay);
    items_.push_back(std::move(overlay));
    // The owner is kept as a plain pointer, so it must outlive its overlay or remove it first.
    owners_.push_back({items_.back().id, &owner});
    const uint32_t id = items_.back().id;
    holdCovered();
    return id;
}

// Boxes held back by the removed overlay stay held until holdCovered() next runs, at the latest in
// the next onInput().
void PlatformOverlays::remove(uint32_t id) {
    int i = id ? indexOf(id) : -1;
    if (i < 0) return;
    items_.erase(items_.begin() + i);
    owners_.erase(owners_.begin() + i);
}

void PlatformOverlays::place(uint32_t id, const OverlayPlacement& placement) {
    int i = id ? indexOf(id) : -1;
    if (i < 0) return;
    PlatformOverlay& o = items_[static_cast<size_t>(i)];
    o.placement = placement;
    layout(o);
    holdCovered();
}

// --- the player's side -------------------------------------------------------------------------

bool PlatformOverlays::end(uint32_t id, OverlayEnd how) {
    int i = id ? indexOf(id) : -1;
    if (i < 0) return false;
    // Read before the erase, which shifts later entries into this index.
    OverlayOwner* owner = owners_[static_cast<size_t>(i)].owner;
    items_.erase(items_.begin() + i);
    owners_.erase(owners_.begin() + i);
    owner->overlayEnded(id, how); // after the erase, so the owner may put up a new one
    return true;
}

bool PlatformOverlays::close(uint32_t id) {
    const PlatformOverlay* o = find(id);
    return o && o->closable && end(id, OverlayEnd::Closed);
}

bool PlatformOverlays::closeTop() {
    // The observer hears of the act even when nothing is there to close.
    if (observer_) observer_("close-top", true);
    const PlatformOverlay* top = topFullScreen();
    return top && top->closable && end(top->id, OverlayEnd::Closed);
}

void PlatformOverlays::holdFullScreenAds(bool hold) {
    if (observer_) observer_("hold-ads", hold);
    holdFullScreen_ = hold;
}

bool PlatformOverlays::dismiss(uint32_t id) { return end(id, OverlayEnd::Dismissed); }

bool PlatformOverlays::tap(const Vec2& point) {
    // A full-screen overlay covers everything below it: only it can take the tap.
    if (const PlatformOverlay* top = topFullScreen()) {
        // Copied because end() erases the overlay that top points to.
        uint32_t id = top->id;
        if (top->closable && closeBox(*top).contains(point)) {
            end(id, OverlayEnd::Closed);
        } else if (top->rect.contains(point)) {
            int i = indexOf(id);
            owners_[static_cast<size_t>(i)].owner->overlayClicked(id);
        }
        return true;
    }
    // Walks from the last item down, so where boxes overlap the one drawn on top gets the tap. It
    // returns straight after the callback, since the owner may have changed the lists and made the
    // index stale.
    for (size_t i = items_.size(); i-- > 0;) {
        if (items_[i].held || !items_[i].rect.contains(point)) continue;
        owners_[i].owner->overlayClicked(items_[i].id);
        return true;
    }
    return false;
}

void PlatformOverlays::onInput(World&) {
    if (platform_.width() != layoutWidth_ || platform_.height() != layoutHeight_ ||
        platform_.pixelRatio() != layoutRatio_ || !(platform_.safeInsets() == layoutInsets_)) {
        layoutWidth_ = platform_.width();
        layoutHeight_ = platform_.height();
        layoutRatio_ = platform_.pixelRatio();
        layoutInsets_ = platform_.safeInsets();
        for (auto& o : items_) layout(o);
    }
    // Needed every frame, not just on resize, because the game's UI can change under a box. It
    // runs before the taps so that a box held this frame takes none.
    holdCovered();

    if (const Input* in = world_.service<Input>()) {
        for (const Input::Pointer& p : in->pointers())
            if (p.inUse && p.pressed) tap(p.position);
    }

    // Ends are collected first: an owner told of one end may add or remove overlays.
    const double t = now();
    ending_.clear();
    for (const auto& o : items_)
        if (o.endsAt > 0 && o.endsAt <= t) ending_.push_back(o.id);
    for (uint32_t id : ending_) {
        const PlatformOverlay* o = find(id);
        // An earlier owner's callback in this loop may already have taken this overlay down.
        if (!o) continue;
        // Videos end as played; anything else that times out was closed for the player.
        bool video = o->kind == OverlayKind::VideoAd || o->kind == OverlayKind::RewardedVideo;
        end(id, video ? OverlayEnd::Finished : OverlayEnd::Closed);
    }
}

} // namespace engine
