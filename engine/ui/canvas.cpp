/*
 * Turns anchors, pivots and canvas units into screen pixels. layoutOf climbs the parents until it
 * meets a Canvas or the root, then childLayout applies each UIRect on the way back down and hands
 * the canvas scale along. No result is stored, so each query repeats the climb.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace engine {

Vec2 screenSizeOf(const World& world) {
    if (const Input* in = world.service<Input>())
        return Vec2(static_cast<float>(in->width()), static_cast<float>(in->height()));
    return Vec2(1280, 720);
}

float Canvas::scaleFactor() const {
    const Vec2 screen = screenSizeOf(world());
    // Written as !(x > 0) so that a NaN resolution falls back to scale 1 along with zero and
    // negative ones.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
    const float match = math::clamp01(matchWidthOrHeight);
    // Blending logarithms makes the mix multiplicative: 2560 x 720 against 1280 x 720 gives 1 and
    // 0, so a match of 0.5 yields 2^0.5, about 1.41.
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution);
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.field("sortOrder", &Canvas::sortOrder);
}

Rect UIRect::screenRect() const { return layoutOf(gameObject()).rect; }

void UIRect::reflect(TypeBuilder<UIRect>& t) {
    t.field("anchorMin", &UIRect::anchorMin);
    t.field("anchorMax", &UIRect::anchorMax);
    t.field("pivot", &UIRect::pivot);
    t.field("anchoredPosition", &UIRect::anchoredPosition);
    t.field("sizeDelta", &UIRect::sizeDelta);
}

UiLayout canvasLayout(const Canvas& canvas) {
    UiLayout l;
    l.rect.max = screenSizeOf(canvas.world());
    l.scale = canvas.scaleFactor();
    return l;
}

UiLayout childLayout(const UiLayout& parent, const UIRect& r) {
    const Vec2 parentSize = parent.rect.size();
    const Vec2 anchorLo = parent.rect.min + r.anchorMin * parentSize;
    const Vec2 anchorHi = parent.rect.min + r.anchorMax * parentSize;
    const Vec2 span = anchorHi - anchorLo;
    // With equal anchors the span is 0 and sizeDelta is the whole size. With stretched anchors a
    // negative sizeDelta insets the rectangle, and the clamp keeps it from turning inside out.
    const Vec2 size = glm::max(span + r.sizeDelta * parent.scale, Vec2(0));
    // Example on one axis: parent 0 to 1280, anchors and pivot 0.5, anchoredPosition 100,
    // sizeDelta 200, scale 1. The pivot lands at 740 and the rectangle spans 640 to 840.
    const Vec2 pivotAt = anchorLo + span * r.pivot + r.anchoredPosition * parent.scale;
    UiLayout l;
    l.rect.min = pivotAt - size * r.pivot;
    l.rect.max = l.rect.min + size;
    l.scale = parent.scale;
    return l;
}

UiLayout layoutOf(const GameObject& obj) {
    // A Canvas ends the climb, so a UIRect on the same object or anything above it has no effect
    // here.
    if (const Canvas* c = obj.GetComponent<Canvas>()) return canvasLayout(*c);
    const Transform* parent = obj.transform().parent();
    UiLayout base;
    if (parent) {
        base = layoutOf(parent->gameObject());
    } else {
        base.rect.max = screenSizeOf(obj.world());
    }
    if (const UIRect* r = obj.GetComponent<UIRect>()) return childLayout(base, *r);
    return base;
}

} // namespace engine
