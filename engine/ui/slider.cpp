/*
 * Keeps a slider's value within its limits and its fill and handle in step with it. The setters,
 * whether given a value, a fraction or a screen point, all end in apply, which constrains the
 * value, places the visuals and only then calls the bindings. Registered fields can be filled
 * without passing through apply, which is why Awake constrains once more and value() does so on
 * each read.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"

namespace engine {

float Slider::constrain(float v) const {
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (!std::isfinite(v)) v = lo; // NaN from a bad division upstream never reaches the game
    v = std::clamp(v, lo, hi);
    if (whole_) {
        v = std::round(v);
        // Rounding can step past a limit. With limits 1.2 and 3.7, 1.2 rounds to 1 and is raised
        // to 2, while 3.7 rounds to 4 and is lowered to 3. With 1.2 and 1.8 neither step finds a
        // whole number, so the result is 1.2.
        if (v < lo) v = std::ceil(lo);
        if (v > hi) v = std::floor(hi);
        if (v < lo || v > hi) v = lo; // no whole number between the limits
    }
    return v;
}

void Slider::apply(float v, bool notify) {
    const float before = value();
    value_ = constrain(v);
    placeVisuals();
    // An unchanged result stops here, so a binding that sets the same value again does not call
    // itself without end.
    if (!notify || value_ == before) return;
    const MethodArg arg = value_;
    // Kept last: bindings see the new value and anchors, and one of them may destroy this slider,
    // so no member may be touched after the call.
    invokeBindings(onValueChanged, *this, &arg);
}

void Slider::setValue(float v) { apply(v, true); }
void Slider::setValueWithoutNotify(float v) { apply(v, false); }

void Slider::setMinValue(float v) {
    min_ = v;
    apply(value_, true);
}

void Slider::setMaxValue(float v) {
    max_ = v;
    apply(value_, true);
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    apply(value_, true);
}

float Slider::normalizedValue() const {
    if (max_ == min_) return 0;
    // Limits in reverse order work too, because both differences change sign: min 10, max 0 and
    // value 2 give -8 / -10 = 0.8.
    return math::clamp01((value() - min_) / (max_ - min_));
}

void Slider::setNormalizedValue(float t) { setValue(min_ + (max_ - min_) * math::clamp01(t)); }

void Slider::setValueFromScreenPoint(const Vec2& p) {
    const Rect r = layoutOf(gameObject()).rect;
    const Vec2 size = r.size();
    float t = 0;
    // A rectangle with no extent along the axis gives 0 instead of a division by zero. For a
    // slider from 100 to 300 pixels, a point at 150 gives 0.25 left to right and 0.75 right to
    // left; points past the ends are clamped by setNormalizedValue.
    switch (direction) {
    case SliderDirection::LeftToRight: t = size.x > 0 ? (p.x - r.min.x) / size.x : 0; break;
    case SliderDirection::RightToLeft: t = size.x > 0 ? (r.max.x - p.x) / size.x : 0; break;
    case SliderDirection::BottomToTop: t = size.y > 0 ? (p.y - r.min.y) / size.y : 0; break;
    case SliderDirection::TopToBottom: t = size.y > 0 ? (r.max.y - p.y) / size.y : 0; break;
    }
    setNormalizedValue(t);
}

void Slider::placeVisuals() {
    const float t = normalizedValue();
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (GameObject* fill = fillRect.get())
        if (UIRect* r = fill->GetComponent<UIRect>()) {
            // Only the anchors along the slider's axis move, so the thickness set in the scene
            // stays. At t = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
            r->anchorMin[axis] = reversed ? 1 - t : 0;
            r->anchorMax[axis] = reversed ? 1 : t;
        }
    if (GameObject* handle = handleRect.get())
        if (UIRect* r = handle->GetComponent<UIRect>()) {
            const float at = reversed ? 1 - t : t;
            r->anchorMin[axis] = at;
            r->anchorMax[axis] = at;
        }
}

// Brings the visuals to the loaded value without calling any binding.
void Slider::Awake() {
    value_ = constrain(value_); // scene fields arrive in any order; the limits are all known now
    placeVisuals();
}

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.field("interactable", &Slider::interactable);
    t.field("direction", &Slider::direction);
    t.field("minValue", &Slider::min_);
    t.field("maxValue", &Slider::max_);
    t.field("value", &Slider::value_);
    t.field("wholeNumbers", &Slider::whole_);
    t.field("fillRect", &Slider::fillRect);
    t.field("handleRect", &Slider::handleRect);
    t.field("onValueChanged", &Slider::onValueChanged);
    t.method("setValue", &Slider::setValue);
}

} // namespace engine
