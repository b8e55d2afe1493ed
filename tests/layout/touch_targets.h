#pragma once
// What a thumb meets on a screen: every control a player can tap now, in CSS pixels, and the
// rules it must keep on a phone (at least kMinTargetCss square, kMinGapCss apart, inside the safe
// area, under no ad). Any screen state can be checked with it: a panel, a setting's layout, a
// button size.

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace layout_test {

/// A screen a player holds: its CSS size and device pixel ratio.
struct Viewport {
    const char* name;
    int cssWidth, cssHeight;
    float pixelRatio;
    int pixelWidth() const { return static_cast<int>(static_cast<float>(cssWidth) * pixelRatio + 0.5f); }
    int pixelHeight() const { return static_cast<int>(static_cast<float>(cssHeight) * pixelRatio + 0.5f); }
};

/// Three phones held sideways (18.5:9, 19.5:9, 20:9) and a tablet.
inline const Viewport kPhoneViewports[] = {
    {"740x360@2", 740, 360, 2},
    {"844x390@3", 844, 390, 3},
    {"915x412@2.625", 915, 412, 2.625f},
    {"1024x768@2", 1024, 768, 2},
};

constexpr float kMinTargetCss = 48;
constexpr float kMinGapCss = 8;

/// Gives `world` the viewport's pixels, ratio and the safe area a phone of its shape has, and
/// steps a few frames so layouts and overlays follow.
void applyViewport(engine::World& world, const Viewport& viewport);
/// A desktop window of `width` x `height` pixels at ratio 1, with the margins of a phone's shape.
void applyDesktop(engine::World& world, int width, int height);

/// One control a finger can press, in CSS pixels with the origin at the top-left.
struct Tappable {
    std::string path; ///< object path, or "overlay:<title> close box"
    engine::Rect css;
};

/// Every control a finger can press now: the buttons, sliders and touch controls drawn after
/// the last opaque cover of the whole screen; while a full-screen overlay is up, only its close
/// box.
std::vector<Tappable> tappableControls(engine::World& world);

/// What breaks the rules for fingers now, one line each (empty: none): a control smaller than
/// kMinTargetCss, two closer than kMinGapCss, one outside the safe area, a visible ad over one.
std::vector<std::string> touchProblems(engine::World& world);

} // namespace layout_test
