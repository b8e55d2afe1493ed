#pragma once
// An on-screen control of the touch kit: a UI object (with a UIRect) that drives a named input
// while a pointer holds it. The UI service decides which control a pointer holds (the topmost
// under it, see UiSystem) and calls hold(); the control writes into Input for that frame only.
//
//   Button: Input::button(control) reads true while a finger rests on it. A finger that went down
//           on a touch button may slide onto a neighbouring one ("Left" to "Right").
//   Axis:   Input::axis(control, horizontalAxis / verticalAxis) reads the finger's offset from
//           the control's centre, divided by half its size: -1 at the left/bottom edge, 1 at the
//           right/top, clamped to the unit circle. The finger keeps the control until it lifts,
//           even when it slides outside; on release the axes read 0 again.

#include <array>
#include <string>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class TouchControlKind { Button, Axis };

template <>
struct EnumNames<TouchControlKind> {
    static constexpr std::array<const char*, 2> names{"Button", "Axis"};
};

class TouchControl : public Component {
public:
    std::string control; ///< "Gas", "Brake", "SteeringWheel", "Roll", ...
    TouchControlKind kind = TouchControlKind::Button;
    std::string horizontalAxis = "Horizontal"; ///< Axis kind; empty to leave that axis out
    std::string verticalAxis = "Vertical";
    bool interactable = true;

    /// Held by a pointer this frame (for drawing the pressed look).
    bool pressed() const { return pressed_; }
    /// The axis deflection of this frame, each -1..1 (zero for a Button or when released).
    const Vec2& value() const { return value_; }

    /// Called by the UI service each frame a pointer holds the control (at `screenPoint`).
    void hold(const Vec2& screenPoint);
    /// Called by the UI service at the start of each frame's hit test.
    void releaseFrame() {
        pressed_ = false;
        value_ = Vec2(0);
    }

    void OnDisable() override { releaseFrame(); }

    static void reflect(TypeBuilder<TouchControl>& t);

private:
    bool pressed_ = false;
    Vec2 value_{0};
};

} // namespace engine
