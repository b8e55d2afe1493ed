#pragma once
// UI layout: a Canvas fills the screen and scales its contents from a reference resolution; a
// UIRect places a rectangle inside its parent's rectangle by anchors, pivot, position and size.
//
// Units: a UIRect's anchoredPosition and sizeDelta are canvas units (pixels of the reference
// resolution); screen rectangles are pixels with the origin at the bottom left, the same space as
// Input::mousePosition(). The parent rectangle of an object is that of its nearest ancestor with
// a UIRect or a Canvas; an object with neither fills its parent's rectangle.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class TypeBuilder;

/// An axis-aligned rectangle in screen pixels, origin bottom-left.
struct Rect {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    /// Edges included, so touching rectangles both claim the shared edge.
    bool contains(const Vec2& p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const Rect&) const = default;
};

/// A rectangle on screen and the canvas scale that applies inside it.
struct UiLayout {
    Rect rect;
    float scale = 1; ///< screen pixels per canvas unit
};

/// A canvas unit is never smaller than this many CSS pixels, however small the screen: a control
/// authored kMinTouchUnits wide is a finger's width (48 CSS px) on every phone.
constexpr float kMinCssPerCanvasUnit = 0.55f;
/// The smallest side, in canvas units, of anything a player taps, and the least gap between two.
constexpr float kMinTouchUnits = 48 / kMinCssPerCanvasUnit;
constexpr float kMinTouchGapUnits = 8 / kMinCssPerCanvasUnit;

class Canvas : public Component {
public:
    Vec2 referenceResolution{1280, 720}; ///< canvas units the layout is authored in
    /// 0: scale with the screen width, 1: with the height; in between, a blend in log space (so a
    /// screen twice as wide and half as tall keeps scale 1 at 0.5).
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0; ///< canvases draw and hit-test in this order (higher on top), then by creation

    /// Screen pixels per canvas unit: the safe part of the screen against the reference
    /// resolution (blended as matchWidthOrHeight says), and never under kMinCssPerCanvasUnit
    /// CSS pixels, so what is laid out for a finger stays a finger's size on a small phone.
    float scaleFactor() const;

    static void reflect(TypeBuilder<Canvas>& t);
};

class UIRect : public Component {
public:
    Vec2 anchorMin{0.5f}; ///< fraction of the parent rectangle, (0,0) bottom-left
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};         ///< fraction of this rectangle that anchoredPosition places
    Vec2 anchoredPosition{0}; ///< canvas units from the anchors' reference point to the pivot
    Vec2 sizeDelta{100, 100}; ///< canvas units added to the anchors' span

    /// This rectangle in screen pixels (origin bottom-left), from its ancestors and the canvas.
    Rect screenRect() const;

    static void reflect(TypeBuilder<UIRect>& t);
};

/// Where `obj` lies on screen: computed through its ancestors each call (nothing is cached, so a
/// change anywhere above is seen at once).
UiLayout layoutOf(const GameObject& obj);
/// The layout of a child with `rect` inside `parent`.
UiLayout childLayout(const UiLayout& parent, const UIRect& rect);
/// The layout an object carrying a Canvas has: the safe part of the screen (without the notch,
/// the rounded corners and the home bar) at the canvas scale.
UiLayout canvasLayout(const Canvas& canvas);
/// The screen size of `world` (its Input service, else 1280 x 720).
Vec2 screenSizeOf(const World& world);
/// The safe part of the screen of `world` (pixels, origin bottom-left).
Rect safeRectOf(const World& world);
/// Pixels per CSS pixel of `world`'s screen (1 without an input service).
float pixelRatioOf(const World& world);

} // namespace engine
