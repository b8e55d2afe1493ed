/*
 * Rewrites the UIRects of a group of on-screen controls to suit the chosen hand and button size.
 * Start() records the layout as authored, and which controls already overlap in it; Update() then
 * watches the settings, the screen size and what is shown, and on a change places everything
 * again, shrinking until it fits. Placement works from the recorded values, not from the current
 * ones, so repeated changes do not add up. The index pairs refer to positions in base_ and clear_,
 * so those lists must keep their order after Start().
 */
#include "engine/ui/control_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/input/touch_control.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"

namespace engine {

namespace {

bool isControl(const GameObject& obj) {
    return obj.GetComponent<Button>() || obj.GetComponent<Slider>() || obj.GetComponent<TouchControl>();
}

// Closer than the gap on both axes counts as overlapping. The comparison is strict: with a gap of
// 12, edges at 100 and 112 are far enough apart.
bool overlapWithGap(const Rect& a, const Rect& b, float gap) {
    return a.min.x < b.max.x + gap && b.min.x < a.max.x + gap && a.min.y < b.max.y + gap && b.min.y < a.max.y + gap;
}

bool overlapAtAll(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// How much the scale drops between tries when the chosen size does not fit.
constexpr float kScaleStep = 0.05f;

} // namespace

void ControlLayout::collect(GameObject& obj) {
    for (Transform* child : obj.transform().children()) {
        GameObject& c = child->gameObject();
        if (isControl(c)) {
            remember(c.GetComponent<UIRect>());
            continue; // a control's children are its own parts
        }
        collect(c);
    }
}

void ControlLayout::remember(UIRect* r) {
    if (!r) return;
    base_.push_back({Ref<UIRect>(r), r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition, r->sizeDelta});
    collectParts(r->gameObject());
}

// Records parts at any depth, including those below a child that has no UIRect. Their sizes are
// not kept because place() leaves sizes of parts alone.
void ControlLayout::collectParts(GameObject& control) {
    for (Transform* child : control.transform().children()) {
        GameObject& c = child->gameObject();
        if (UIRect* r = c.GetComponent<UIRect>()) {
            Text* t = c.GetComponent<Text>();
            parts_.push_back({Ref<UIRect>(r), r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition, Ref<Text>(t),
                              t ? t->alignment : TextAnchor::UpperLeft});
        }
        collectParts(c);
    }
}

namespace {

/// The same alignment seen in a mirror: left and right swap, the middle stays.
TextAnchor mirrored(TextAnchor a) {
    switch (a) {
    case TextAnchor::UpperLeft: return TextAnchor::UpperRight;
    case TextAnchor::UpperRight: return TextAnchor::UpperLeft;
    case TextAnchor::MiddleLeft: return TextAnchor::MiddleRight;
    case TextAnchor::MiddleRight: return TextAnchor::MiddleLeft;
    case TextAnchor::LowerLeft: return TextAnchor::LowerRight;
    case TextAnchor::LowerRight: return TextAnchor::LowerLeft;
    default: return a;
    }
}

} // namespace

void ControlLayout::Start() {
    base_.clear();
    parts_.clear();
    collect(gameObject());
    for (const auto& ref : extra)
        if (GameObject* o = ref.get()) remember(o->GetComponent<UIRect>());
    clear_.clear();
    for (const auto& ref : keepClear)
        if (GameObject* o = ref.get())
            if (UIRect* r = o->GetComponent<UIRect>()) clear_.emplace_back(r);

    // What overlaps as the scene has it is never shown together.
    std::vector<Ref<UIRect>> own;
    for (const Base& b : base_) own.push_back(b.rect);
    // Measured before the first place(), while the rectangles are still the authored ones. Pairs
    // within base_ are stored with i < j, the order in which fits() looks them up.
    const std::vector<Rect> mine = rects(own), others = rects(clear_);
    alternatives_.clear();
    clearAlternatives_.clear();
    for (size_t i = 0; i < mine.size(); ++i) {
        for (size_t j = i + 1; j < mine.size(); ++j)
            if (overlapAtAll(mine[i], mine[j])) alternatives_.emplace_back(i, j);
        for (size_t j = 0; j < others.size(); ++j)
            if (overlapAtAll(mine[i], others[j])) clearAlternatives_.emplace_back(i, j);
    }
    started_ = true;
    // Applies the settings at once. seenPercent_ starts at -1, which no clamped percentage equals,
    // so this first call cannot return early.
    Update();
}

std::vector<Rect> ControlLayout::rects(const std::vector<Ref<UIRect>>& list) const {
    std::vector<Rect> out;
    out.reserve(list.size());
    // A lost object yields an empty rectangle instead of being skipped, so indexes still match the
    // source list.
    for (const auto& ref : list) out.push_back(ref.get() ? ref.get()->screenRect() : Rect{});
    return out;
}

size_t ControlLayout::partner(size_t i) const {
    // A "Left" button keeps to the left of its "Right" one when the layout is mirrored: it takes
    // the mirror image of its partner's place (the one beside it under the same parent).
    const UIRect* r = base_[i].rect.get();
    const TouchControl* c = r ? r->gameObject().GetComponent<TouchControl>() : nullptr;
    // Returning i means the control has no partner and mirrors its own place.
    if (!c || (c->control != "Left" && c->control != "Right")) return i;
    const std::string_view other = c->control == "Left" ? "Right" : "Left";
    for (size_t j = 0; j < base_.size(); ++j) {
        const UIRect* o = base_[j].rect.get();
        const TouchControl* oc = o ? o->gameObject().GetComponent<TouchControl>() : nullptr;
        if (oc && oc->control == other && o->transform().parent() == r->transform().parent()) return j;
    }
    return i;
}

void ControlLayout::place(float scale, bool mirror) {
    for (size_t i = 0; i < base_.size(); ++i) {
        UIRect* r = base_[i].rect.get();
        if (!r) continue;
        const Base& own = base_[i];
        Vec2 aMin = own.anchorMin, aMax = own.anchorMax, pivot = own.pivot, pos = own.position;
        if (mirror) {
            // Two buttons anchored left at offsets 20 (Left) and 140 (Right) become anchored
            // right: Left takes -140 and Right -20, so Left is still on the left. Only x values
            // come from the partner; y stays the control's own.
            const Base& b = base_[partner(i)];
            aMin.x = 1 - b.anchorMax.x;
            aMax.x = 1 - b.anchorMin.x;
            pivot.x = 1 - b.pivot.x;
            pos.x = -b.position.x;
        }
        r->anchorMin = aMin;
        r->anchorMax = aMax;
        r->pivot = pivot;
        // The offset from an edge grows with the size, so a corner's group grows as one; a control
        // placed from the middle of an edge keeps its place there.
        const auto grow = [&](float anchor) { return anchor <= 0.0f || anchor >= 1.0f ? scale : 1.0f; };
        // At scale 1.5 an offset of 20 from an edge becomes 30, while from an anchor of 0.5 it
        // stays 20. Each axis is judged by its own minimum anchor, after mirroring.
        r->anchoredPosition = Vec2(pos.x * grow(aMin.x), pos.y * grow(aMin.y));
        // The width goes with the place taken over, so a pair of unequal widths still mirrors
        // exactly.
        r->sizeDelta = Vec2(mirror ? base_[partner(i)].size.x : own.size.x, own.size.y) * scale;
    }
    // Parts are only reflected, not scaled; those with stretched anchors still follow their
    // control's new size.
    for (const Part& p : parts_) {
        UIRect* r = p.rect.get();
        if (!r) continue;
        r->anchorMin = mirror ? Vec2(1 - p.anchorMax.x, p.anchorMin.y) : p.anchorMin;
        r->anchorMax = mirror ? Vec2(1 - p.anchorMin.x, p.anchorMax.y) : p.anchorMax;
        r->pivot = mirror ? Vec2(1 - p.pivot.x, p.pivot.y) : p.pivot;
        r->anchoredPosition = mirror ? Vec2(-p.position.x, p.position.y) : p.position;
        if (Text* t = p.text.get()) t->alignment = mirror ? mirrored(p.alignment) : p.alignment;
    }
}

// Measures the rectangles as they stand now, so place() must have run with the scale being tested.
bool ControlLayout::fits() const {
    std::vector<Ref<UIRect>> own;
    for (const Base& b : base_) own.push_back(b.rect);
    const std::vector<Rect> mine = rects(own), others = rects(clear_);
    const Vec2 screen = screenSizeOf(world());
    // Turns kGap into pixels using the first control's scale, which then serves for all pairs: 12
    // units at scale 2 are 24 pixels.
    const float gap =
        kGap * (base_.empty() || !base_[0].rect.get() ? 1.0f : layoutOf(base_[0].rect.get()->gameObject()).scale);
    auto alternative = [](const auto& list, size_t i, size_t j) {
        return std::find(list.begin(), list.end(), std::pair<size_t, size_t>(i, j)) != list.end();
    };
    auto shown = [](const Ref<UIRect>& r) { return r.get() && r.get()->gameObject().activeInHierarchy(); };
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!shown(own[i])) continue;
        const Rect& a = mine[i];
        // Half a pixel of tolerance keeps rounding from rejecting a control that sits flush with
        // the screen edge.
        if (a.min.x < -0.5f || a.min.y < -0.5f || a.max.x > screen.x + 0.5f || a.max.y > screen.y + 0.5f) return false;
        for (size_t j = i + 1; j < mine.size(); ++j)
            if (shown(own[j]) && !alternative(alternatives_, i, j) && overlapWithGap(a, mine[j], gap)) return false;
        for (size_t j = 0; j < others.size(); ++j)
            if (shown(clear_[j]) && !alternative(clearAlternatives_, i, j) && overlapWithGap(a, others[j], gap))
                return false;
    }
    return true;
}

void ControlLayout::Update() {
    if (!started_) return;
    // Clamped before the comparison below, so going from 150 to 200 changes nothing.
    const int percent = std::clamp(sizePercent, kMinPercent, kMaxPercent);
    const Vec2 screen = screenSizeOf(world());
    // What is on screen decides what must keep apart (the flight controls and the throttle only
    // meet in the air): a change of it is looked at again.
    bool sameShown = shown_.size() == base_.size() + clear_.size();
    shown_.resize(base_.size() + clear_.size());
    // Controls come first, then the keep-clear objects. The loop runs on after a difference so
    // that shown_ is fully up to date for the next frame.
    for (size_t i = 0; i < shown_.size(); ++i) {
        const UIRect* r = i < base_.size() ? base_[i].rect.get() : clear_[i - base_.size()].get();
        const bool on = r && r->gameObject().activeInHierarchy();
        if (shown_[i] != on) sameShown = false;
        shown_[i] = on;
    }
    if (percent == seenPercent_ && leftHanded == seenLeft_ && screen == seenScreen_ && sameShown) return;
    seenPercent_ = percent;
    seenLeft_ = leftHanded;
    seenScreen_ = screen;
    mirrored_ = leftHanded;
    // The largest size up to the chosen one at which every control keeps clear of the others.
    float scale = static_cast<float>(percent) / 100.0f;
    // Each size has to be placed before it can be measured. From 1.5 the tries go 1.45, 1.40 and
    // so on; max() ends them at exactly 1, which is accepted without a check, so the loop always
    // finishes.
    for (;;) {
        place(scale, mirrored_);
        if (scale <= 1.0f || fits()) break;
        scale = std::max(1.0f, scale - kScaleStep);
    }
    scale_ = scale;
}

void ControlLayout::reflect(TypeBuilder<ControlLayout>& t) {
    t.field("extra", &ControlLayout::extra);
    t.field("keepClear", &ControlLayout::keepClear);
    // Both settings are static, so one change reaches every ControlLayout.
    t.staticField("leftHanded", &ControlLayout::leftHanded);
    t.staticField("sizePercent", &ControlLayout::sizePercent);
}

} // namespace engine
