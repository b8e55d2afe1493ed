/*
 * Works out where UI objects lie on screen, in pixels. A query climbs from the object to the
 * nearest Canvas or, failing that, the root, then applies each UIRect on the way back down, so
 * every rectangle is resolved against its finished parent. The canvas supplies the starting
 * rectangle and a scale that is handed down unchanged. Screen size, insets and pixel ratio come
 * from the world's Input service, with fixed fallbacks without one.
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

Rect safeRectOf(const World& world) {
    const Vec2 screen = screenSizeOf(world);
    Rect r{{0, 0}, screen};
    if (const Input* in = world.service<Input>()) {
        const ScreenInsets& i = in->safeInsets();
        // Insets that leave no room are ignored rather than folding the screen up.
        if (i.left + i.right < screen.x * 0.5f && i.top + i.bottom < screen.y * 0.5f) {
            r.min += Vec2(i.left, i.bottom);
            r.max -= Vec2(i.right, i.top);
        }
    }
    return r;
}

float pixelRatioOf(const World& world) {
    const Input* in = world.service<Input>();
    return in ? in->pixelRatio() : 1;
}

float Canvas::scaleFactor() const {
    const Vec2 screen = safeRectOf(world()).size();
    // Written as a negated test so that NaN is caught along with zero and negative sizes, before
    // the divisions below.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
    const float match = math::clamp01(matchWidthOrHeight);
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    // With no insets, a 2560 x 720 screen against 1280 x 720 gives logs 1 and 0; a match of 0.5
    // yields 2^0.5, about 1.41.
    const float byShape = std::exp2(byWidth + (byHeight - byWidth) * match);
    return std::max(byShape, kMinCssPerCanvasUnit * pixelRatioOf(world()));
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
    l.rect = safeRectOf(canvas.world());
    l.scale = canvas.scaleFactor();
    return l;
}

UiLayout childLayout(const UiLayout& parent, const UIRect& r) {
    const Vec2 parentSize = parent.rect.size();
    const Vec2 anchorLo = parent.rect.min + r.anchorMin * parentSize;
    const Vec2 anchorHi = parent.rect.min + r.anchorMax * parentSize;
    const Vec2 span = anchorHi - anchorLo;
    // A negative sizeDelta insets a stretched rectangle; the clamp stops a large one from turning
    // it inside out.
    const Vec2 size = glm::max(span + r.sizeDelta * parent.scale, Vec2(0));
    // With anchors and pivot at 1, an offset of -20 at scale 2 puts the right edge 40 pixels
    // inside the parent's.
    const Vec2 pivotAt = anchorLo + span * r.pivot + r.anchoredPosition * parent.scale;
    UiLayout l;
    l.rect.min = pivotAt - size * r.pivot;
    l.rect.max = l.rect.min + size;
    l.scale = parent.scale;
    return l;
}

UiLayout layoutOf(const GameObject& obj) {
    // A Canvas ends the climb, so a UIRect on the same object has no effect here.
    if (const Canvas* c = obj.GetComponent<Canvas>()) return canvasLayout(*c);
    const Transform* parent = obj.transform().parent();
    UiLayout base;
    if (parent) {
        base = layoutOf(parent->gameObject());
    } else {
        // With no Canvas above, the base is the whole screen, insets included, at scale 1.
        base.rect.max = screenSizeOf(obj.world());
    }
    if (const UIRect* r = obj.GetComponent<UIRect>()) return childLayout(base, *r);
    return base;
}

} // namespace engine
