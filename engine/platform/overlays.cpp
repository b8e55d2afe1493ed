/*
 * Keeps the overlays shown above the game in one list, bottom to top, beside a list of owners that
 * shares its indices. Owners put overlays up, move them and take them down; taps, close requests
 * and expired end times go through end(), which erases the overlay and then tells its owner. Each
 * frame step first redoes the layout if the screen size changed, then handles new presses, then
 * ends what has run out of time, so taps are tested against current rectangles. Pointers into the
 * list hold until the next add or erase.
 */
#include "engine/platform/overlays.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/platform/platform.h"

namespace engine {

PlatformOverlays::PlatformOverlays(World& world, Platform& platform) : world_(world), platform_(platform) {}

PlatformOverlays* PlatformOverlays::get() {
    World* w = World::current();
    return w ? w->service<PlatformOverlays>() : nullptr;
}

// The index fits items_ and owners_ alike, so both lists must be changed together.
int PlatformOverlays::indexOf(uint32_t id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) return static_cast<int>(i);
    return -1;
}

const PlatformOverlay* PlatformOverlays::find(uint32_t id) const {
    // Ids start at 1, so 0 stands for no overlay and is answered without a search.
    int i = id ? indexOf(id) : -1;
    return i < 0 ? nullptr : &items_[static_cast<size_t>(i)];
}

const PlatformOverlay* PlatformOverlays::topFullScreen() const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->fullScreen()) return &*it;
    return nullptr;
}

bool PlatformOverlays::coversPoint(const Vec2& point) const {
    for (const auto& o : items_)
        if (o.rect.contains(point)) return true;
    return false;
}

OverlayRect PlatformOverlays::closeBox(const PlatformOverlay& o) {
    // The box shrinks to fit a small overlay: a 320x50 banner gets a 50-pixel box starting 270
    // pixels from its left edge, while a 1280x720 overlay at the origin gets the full 64 pixels at
    // (1216, 656).
    float size = std::min({kCloseBoxSize, o.rect.w, o.rect.h});
    return {o.rect.x + o.rect.w - size, o.rect.y + o.rect.h - size, size, size};
}

double PlatformOverlays::now() const { return world_.time().unscaledTime; }

// --- layout ------------------------------------------------------------------------------------

void PlatformOverlays::layout(PlatformOverlay& o) const {
    const float sw = static_cast<float>(platform_.width());
    const float sh = static_cast<float>(platform_.height());
    const OverlayPlacement& p = o.placement;
    if (p.mode == OverlayPlacement::Mode::FullScreen) {
        o.rect = {0, 0, sw, sh};
        return;
    }
    const float w = p.width > 0 ? p.width : sw;
    const float h = p.height;
    if (p.mode == OverlayPlacement::Mode::FromTopLeft) {
        // Turns a distance from the top into a bottom edge: on a 720-pixel screen, y 10 and height
        // 50 give 720 - 10 - 50 = 660.
        o.rect = {p.x, sh - p.y - h, w, h};
        return;
    }
    // Relies on AdPosition being declared row by row, three to a row. BottomCenter is 7, which
    // gives column 1 and row 2: a 320-pixel banner on a 1280-pixel screen sits at x 480, its
    // bottom edge at the margin.
    const int a = static_cast<int>(p.anchor);
    const int column = a % 3; // left, centre, right
    const int row = a / 3;    // top, middle, bottom
    float x = column == 0 ? 0 : column == 1 ? (sw - w) * 0.5f : sw - w;
    float y = row == 0 ? sh - h - p.margin : row == 1 ? (sh - h) * 0.5f - p.margin : p.margin;
    o.rect = {x, y, w, h};
}

// --- the stand-ins' side -----------------------------------------------------------------------

uint32_t PlatformOverlays::add(PlatformOverlay overlay, OverlayOwner& owner) {
    overlay.id = nextId_++;
    overlay.shownAt = now();
    // An overlay that brings its own end time keeps it. Otherwise one shown at 12 with an
    // auto-close of 3 ends at 15.
    if (autoClose_ > 0 && overlay.closable && overlay.endsAt <= 0) overlay.endsAt = overlay.shownAt + autoClose_;
    layout(overlay);
    items_.push_back(std::move(overlay));
    // The owner is held by plain pointer, so it must outlive the overlay or remove it first.
    owners_.push_back({items_.back().id, &owner});
    return items_.back().id;
}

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
}

// --- the player's side -------------------------------------------------------------------------

bool PlatformOverlays::end(uint32_t id, OverlayEnd how) {
    int i = id ? indexOf(id) : -1;
    if (i < 0) return false;
    // Read before the erase, which shifts later owners down.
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
    const PlatformOverlay* top = topFullScreen();
    return top && top->closable && end(top->id, OverlayEnd::Closed);
}

bool PlatformOverlays::dismiss(uint32_t id) { return end(id, OverlayEnd::Dismissed); }

bool PlatformOverlays::tap(const Vec2& point) {
    // A full-screen overlay covers everything below it: only it can take the tap.
    if (const PlatformOverlay* top = topFullScreen()) {
        // Copied because end() erases the element that top points to.
        uint32_t id = top->id;
        if (top->closable && closeBox(*top).contains(point)) {
            end(id, OverlayEnd::Closed);
        } else if (top->rect.contains(point)) {
            int i = indexOf(id);
            owners_[static_cast<size_t>(i)].owner->overlayClicked(id);
        }
        return true;
    }
    // Topmost first. The loop must stop after the click, since the owner may change both lists
    // during that call.
    for (size_t i = items_.size(); i-- > 0;) {
        if (!items_[i].rect.contains(point)) continue;
        owners_[i].owner->overlayClicked(items_[i].id);
        return true;
    }
    return false;
}

void PlatformOverlays::onInput(World&) {
    if (platform_.width() != layoutWidth_ || platform_.height() != layoutHeight_) {
        layoutWidth_ = platform_.width();
        layoutHeight_ = platform_.height();
        for (auto& o : items_) layout(o);
    }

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
        if (!o) continue;
        // Videos end as played; anything else that times out was closed for the player.
        bool video = o->kind == OverlayKind::VideoAd || o->kind == OverlayKind::RewardedVideo;
        end(id, video ? OverlayEnd::Finished : OverlayEnd::Closed);
    }
}

} // namespace engine
