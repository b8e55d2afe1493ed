#pragma once
// The player's layout of the on-screen controls, laid over the scene's own: mirrored for the left
// hand and grown to a button size (100 %, 125 %, 150 %). It sits on the object that holds a HUD's
// controls; every Button, Slider and TouchControl below it (not inside one another) is moved.
// The scene's layout is kept as it was at start and the player's is worked out from it, so the
// settings can change any number of times and the scene's own layout (and whatever scales the
// canvas) stays the base.
//
//   mirrored: left and right swap: anchors and pivot reflected, the offset's x negated; a pair
//             of "Left" and "Right" buttons side by side swaps places within that, so the one
//             that steers left stays on the left. A control's own parts (a caption beside it)
//             are reflected inside it, their text aligned to the other side, so a caption that
//             faced the middle of the screen still does.
//   size:     each control's size grows by the factor, and so does its offset from an edge it is
//             anchored to, so a group in a corner grows as one and keeps its gaps; a control
//             anchored half way along an edge keeps its offset from that middle.
//
// No control on screen may land on another or on one of `keepClear` on screen, nor leave the
// screen: when the chosen size does not fit the screen's shape and what it shows, the largest size
// that does (down to 100 %) is used; it is worked out again when what is on screen changes (the
// flight controls and their throttle replace the driving ones).
// Controls that already overlap in the scene's layout are alternatives never shown together (the
// steer buttons and the steering wheel, the fly and drive buttons) and are not held apart.
//
// The choice is read from two process-wide settings each frame and applied in that frame's
// Update, so a tap that changes it moves the controls before the next frame is hit-tested.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace engine {

template <class T>
class TypeBuilder;

class ControlLayout : public Component {
public:
    /// The player's choice (the settings apply it from the store).
    static inline bool leftHanded = false;
    static inline int sizePercent = 100;
    static constexpr int kMinPercent = 100, kMaxPercent = 150;
    /// Canvas units kept free between two controls that the scene keeps apart.
    static constexpr float kGap = 12;

    std::vector<Ref<GameObject>> extra;     ///< further controls outside this object
    std::vector<Ref<GameObject>> keepClear; ///< things the controls must not cover (not moved)

    /// The size actually in use (1 to 1.5): the chosen one, or less where it would not fit.
    float appliedScale() const { return scale_; }
    bool appliedMirror() const { return mirrored_; }

    void Start() override;
    void Update() override;

    static void reflect(TypeBuilder<ControlLayout>& t);

private:
    struct Base {
        Ref<UIRect> rect;
        Vec2 anchorMin, anchorMax, pivot, position, size;
    };
    struct Part { // something inside a control, placed within it
        Ref<UIRect> rect;
        Vec2 anchorMin, anchorMax, pivot, position;
        Ref<Text> text;
        TextAnchor alignment = TextAnchor::UpperLeft;
    };
    void collect(GameObject& obj);
    void collectParts(GameObject& control);
    void remember(UIRect* rect); ///< a control's layout as the scene has it
    void place(float scale, bool mirror);
    size_t partner(size_t i) const;
    bool fits() const;
    std::vector<Rect> rects(const std::vector<Ref<UIRect>>& list) const;

    std::vector<Base> base_;
    std::vector<Part> parts_;
    std::vector<Ref<UIRect>> clear_;
    std::vector<std::pair<size_t, size_t>> alternatives_;      // pairs of base_ overlapping as authored
    std::vector<std::pair<size_t, size_t>> clearAlternatives_; // (control, keepClear) the same
    bool started_ = false;
    bool mirrored_ = false;
    float scale_ = 1;
    int seenPercent_ = -1;
    bool seenLeft_ = false;
    Vec2 seenScreen_{0};
    std::vector<bool> shown_; // which controls and keep-clear objects were on screen at the last fit
};

} // namespace engine
