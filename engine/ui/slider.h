#pragma once
// A value between a minimum and a maximum, set by code or by dragging a pointer along it.
// The value is always inside [minValue, maxValue] (whichever order they are given in) and a
// whole number when wholeNumbers is set. A change calls onValueChanged; a binding there without
// an argument of its own receives the new value.
//
// When fillRect / handleRect are set, the slider keeps their anchors at the value, so a renderer
// that draws rectangles shows the fill bar and the handle in the right place.

#include <array>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/ui/ui_binding.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SliderDirection> {
    static constexpr std::array<const char*, 4> names{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};

class Slider : public Component {
public:
    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<GameObject> fillRect;   ///< optional: stretched from the start to the value
    Ref<GameObject> handleRect; ///< optional: placed at the value
    std::vector<UiBinding> onValueChanged;

    float value() const { return constrain(value_); }
    /// Clamps (and rounds for wholeNumbers); calls onValueChanged when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);
    /// The value as 0..1 between min and max (0 when they are equal).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    /// Pointer drag: sets the value from a screen point over the slider's rectangle.
    void setValueFromScreenPoint(const Vec2& screenPoint);
    bool dragging() const { return dragCount_ > 0; }

    void Awake() override;
    void OnDisable() override { dragCount_ = 0; }

    static void reflect(TypeBuilder<Slider>& t);

private:
    friend class UiSystem;
    float constrain(float v) const;
    void apply(float v, bool notify);
    void placeVisuals();

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    int dragCount_ = 0;
};

} // namespace engine
