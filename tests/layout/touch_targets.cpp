/*
 * Puts a world into a given screen shape, then lists what can be pressed there and reports which
 * controls break the finger rules. Both viewport functions set the platform's size, ratio and
 * insets and step the world, so they come before any measuring. The control list is gathered in
 * screen pixels with a bottom-left origin and converted to CSS pixels from the top-left, and the
 * checks compare only converted rectangles. Nothing is cached: each call reads the world as it
 * stands.
 */
#include "tests/layout/touch_targets.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/touch_control.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace layout_test {

using engine::Rect;
using engine::Vec2;

namespace {

void apply(engine::World& w, int pw, int ph, float ratio) {
    // The world must already have a Platform service. Size, ratio and insets are all set before
    // the first step, so no frame runs with a mix of old and new values.
    auto* p = w.service<engine::Platform>();
    p->setScreenSize(pw, ph);
    p->setPixelRatio(ratio);
    p->setSafeInsets(engine::phoneSafeInsets(pw, ph, ratio));
    for (int i = 0; i < 3; ++i) w.step(0.02f); // layouts, overlays and the turn-device card follow
}

/// A pixel rectangle (origin bottom-left) in CSS pixels from the top-left.
Rect toCss(const Rect& px, float screenH, float ratio) {
    // Flipping y swaps the edges: the pixel top, max.y, becomes the CSS min.y. With screenH 780
    // and ratio 2, pixel y 680 to 780 becomes CSS y 0 to 50.
    return {{px.min.x / ratio, (screenH - px.max.y) / ratio}, {px.max.x / ratio, (screenH - px.min.y) / ratio}};
}

std::string str(const Rect& r) {
    char b[96];
    std::snprintf(b, sizeof b, "%.0fx%.0f at (%.0f, %.0f)", r.size().x, r.size().y, r.min.x, r.min.y);
    return b;
}

/// The gap between two rectangles: 0 when they touch or overlap.
float gapBetween(const Rect& a, const Rect& b) {
    // On each axis at most one difference is positive, and overlap leaves 0. The result is the
    // larger axis gap, not the diagonal: 5 across and 6 down gives 6, so enough room on one axis
    // is enough.
    const float dx = std::max({0.0f, b.min.x - a.max.x, a.min.x - b.max.x});
    const float dy = std::max({0.0f, b.min.y - a.max.y, a.min.y - b.max.y});
    return std::max(dx, dy);
}

} // namespace

void applyViewport(engine::World& world, const Viewport& v) {
    apply(world, v.pixelWidth(), v.pixelHeight(), v.pixelRatio);
}

void applyDesktop(engine::World& world, int width, int height) { apply(world, width, height, 1); }

std::vector<Tappable> tappableControls(engine::World& w) {
    const float ratio = engine::pixelRatioOf(w);
    const float screenH = engine::screenSizeOf(w).y;
    std::vector<Tappable> out;
    if (const auto* overlays = w.service<engine::PlatformOverlays>()) {
        // A full-screen overlay ends the search here, so one that can't be closed yields an empty
        // list.
        if (const engine::PlatformOverlay* top = overlays->topFullScreen()) {
            if (top->closable) {
                const engine::OverlayRect c = engine::PlatformOverlays::closeBox(*top);
                out.push_back({"overlay:" + top->title + " close box",
                               toCss({{c.x, c.y}, {c.x + c.w, c.y + c.h}}, screenH, ratio)});
            }
            return out;
        }
    }
    const Rect safe = engine::safeRectOf(w);
    struct Node {
        engine::GameObject* obj;
        Rect rect;
    };
    std::vector<Node> nodes;
    size_t first = 0;
    w.service<engine::UiSystem>()->visit(w, [&](const engine::UiSystem::Node& n) {
        const Rect& r = n.layout.rect;
        const auto* img = n.object.GetComponent<engine::Image>();
        // A cover needs alpha of at least 0.3 and must span the safe area, not the whole screen.
        // The index is taken before the push below, so the cover itself stays in the list and
        // counts if it is also a control. A later cover replaces an earlier one.
        if (img && img->enabled() && img->color.a >= 0.3f && r.min.x <= safe.min.x && r.min.y <= safe.min.y &&
            r.max.x >= safe.max.x && r.max.y >= safe.max.y)
            first = nodes.size();
        nodes.push_back({&n.object, r});
    });
    for (size_t i = first; i < nodes.size(); ++i) {
        engine::GameObject& o = *nodes[i].obj;
        const auto* b = o.GetComponent<engine::Button>();
        const auto* t = o.GetComponent<engine::TouchControl>();
        const auto* s = o.GetComponent<engine::Slider>();
        // An object with several of these components is still listed once.
        if ((b && b->enabled()) || (t && t->enabled()) || (s && s->enabled()))
            out.push_back({o.path(), toCss(nodes[i].rect, screenH, ratio)});
    }
    return out;
}

std::vector<std::string> touchProblems(engine::World& w) {
    std::vector<std::string> problems;
    const float ratio = engine::pixelRatioOf(w);
    const float screenH = engine::screenSizeOf(w).y;
    const Rect safe = toCss(engine::safeRectOf(w), screenH, ratio);
    const std::vector<Tappable> controls = tappableControls(w);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Tappable& a = controls[i];
        const Vec2 size = a.css.size();
        // Half a CSS pixel of slack absorbs rounding: 47.6 passes, 47.4 is reported.
        if (size.x < kMinTargetCss - 0.5f || size.y < kMinTargetCss - 0.5f)
            problems.push_back("'" + a.path + "' is " + str(a.css) + " CSS px, under a finger's " +
                               std::to_string(static_cast<int>(kMinTargetCss)));
        if (a.css.min.x < safe.min.x - 0.5f || a.css.min.y < safe.min.y - 0.5f || a.css.max.x > safe.max.x + 0.5f ||
            a.css.max.y > safe.max.y + 0.5f)
            problems.push_back("'" + a.path + "' " + str(a.css) + " leaves the safe area " + str(safe));
        // Starting at i + 1 reports each pair once and never compares a control with itself.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Tappable& b = controls[j];
            const float gap = gapBetween(a.css, b.css);
            if (gap < kMinGapCss - 0.5f)
                problems.push_back("'" + a.path + "' " + str(a.css) + " and '" + b.path + "' " + str(b.css) + " are " +
                                   std::to_string(static_cast<int>(gap)) + " CSS px apart");
        }
    }
    if (const auto* overlays = w.service<engine::PlatformOverlays>()) {
        for (const engine::PlatformOverlay& o : overlays->items()) {
            if (o.fullScreen() || o.held) continue;
            const Rect ad = toCss({{o.rect.x, o.rect.y}, {o.rect.x + o.rect.w, o.rect.y + o.rect.h}}, screenH, ratio);
            // Both axes must overlap by more than half a pixel, so an ad that merely touches a
            // control's edge has gap 0 but is not reported.
            for (const Tappable& c : controls)
                if (gapBetween(ad, c.css) <= 0 &&
                    std::min(ad.max.x, c.css.max.x) - std::max(ad.min.x, c.css.min.x) > 0.5f &&
                    std::min(ad.max.y, c.css.max.y) - std::max(ad.min.y, c.css.min.y) > 0.5f)
                    problems.push_back("the ad '" + o.title + "' " + str(ad) + " covers '" + c.path + "'");
        }
    }
    return problems;
}

} // namespace layout_test
