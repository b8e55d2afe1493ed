/*
 * Turns a pointer position into this frame's touch button or axis writes on Input. value_ and
 * pressed_ build up over the hold() calls of one frame, so releaseFrame() has to run before the
 * next frame's first call.
 */
#include "engine/input/touch_control.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"

namespace engine {

void TouchControl::hold(const Vec2& screenPoint) {
    Input* in = world().service<Input>();
    if (!in || control.empty()) return;
    if (kind == TouchControlKind::Button) {
        pressed_ = true;
        in->touchButton(control);
        return;
    }
    const Rect r = layoutOf(gameObject()).rect;
    const Vec2 half = r.size() * 0.5f;
    // On a control 200 wide centred at x 300, a pointer at 350 gives 0.5.
    Vec2 v(half.x > 0 ? (screenPoint.x - r.center().x) / half.x : 0.0f,
           half.y > 0 ? (screenPoint.y - r.center().y) / half.y : 0.0f);
    // An unused axis is zeroed before the length is taken, so it cannot shrink the other.
    if (horizontalAxis.empty()) v.x = 0;
    if (verticalAxis.empty()) v.y = 0;
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len > 1) v /= len;
    // Two fingers on one control: keep the larger deflection.
    if (!pressed_ || glm::dot(v, v) > glm::dot(value_, value_)) value_ = v;
    pressed_ = true;
    // Writes value_, not v: a weaker second finger repeats the stronger deflection.
    if (!horizontalAxis.empty()) in->touchAxis(control, horizontalAxis, value_.x);
    if (!verticalAxis.empty()) in->touchAxis(control, verticalAxis, value_.y);
}

void TouchControl::reflect(TypeBuilder<TouchControl>& t) {
    t.field("control", &TouchControl::control).required();
    t.field("kind", &TouchControl::kind);
    t.field("horizontalAxis", &TouchControl::horizontalAxis);
    t.field("verticalAxis", &TouchControl::verticalAxis);
    t.field("interactable", &TouchControl::interactable);
}

} // namespace engine
