#pragma once
// The UI service: pointer hit-testing, button clicks, slider drags and on-screen touch controls.
// Engine code, headless: the app only draws what visit() walks.
//
// Each frame, in frame step 3 right after Input has sampled (installEngineServices installs the
// input service first), for every pointer (mouse primary button and each finger):
//   - a press finds the handler under the pointer: the topmost hit target, then its nearest
//     ancestor-or-self carrying an enabled Button, Slider or TouchControl. Hit targets are
//     objects with an enabled Button, Slider, TouchControl, or an Image / Text with
//     raycastTarget, whose rectangle contains the point. Draw order is hierarchy order (a
//     child above its parent, a later sibling above an earlier one; canvases by sortOrder, then
//     creation). A non-interactable handler, or a plain graphic on top, takes the press and does
//     nothing with it;
//   - a Button pressed and released with the pointer still over it (the same handler on top)
//     is clicked, once, if it is then still active, enabled and interactable;
//   - a Slider follows the pointer until it lifts;
//   - a TouchControl is held as its header describes.
// A pointer that goes away without a release (Input::releaseAll) cancels its press.
// Only objects under an active Canvas take part.

#include <array>
#include <functional>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/touch_control.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"

namespace engine {

class UiSystem : public WorldService {
public:
    UiSystem() {
        held_.reserve(Input::kMaxPointers);
        canvases_.reserve(8);
    }

    /// The UI service of the current world (null without one).
    static UiSystem* get();

    /// A tap on `button` from code (scripts, scenario steps, tests): calls its onClick bindings
    /// and returns true, unless the button is disabled, not interactable, or it or an ancestor is
    /// inactive (then nothing happens and it returns false).
    static bool click(Button& button);
    /// Called with every button click() clicks, as it clicks it (for a recording of the taps
    /// made from outside a frame: keys and controller buttons bound to buttons); empty: none.
    void observeClicks(std::function<void(Button&)> observer) { clickObserver_ = std::move(observer); }

    /// The topmost hit target at a screen point (pixels, origin bottom-left), or null.
    GameObject* topmostAt(World& world, const Vec2& screenPoint);
    /// The Button, Slider or TouchControl a press at the point reaches, or null. The handler may
    /// be non-interactable; callers check.
    Component* handlerAt(World& world, const Vec2& screenPoint);

    /// One object of the visible UI, as the renderer walks it.
    struct Node {
        GameObject& object;
        UiLayout layout;
        int depth; ///< 0 for a canvas root
    };
    /// Calls `fn` for every object active under an active root canvas, in draw order.
    void visit(World& world, const std::function<void(const Node&)>& fn);

    void onInput(World& world) override;

private:
    std::function<void(Button&)> clickObserver_;
    enum class Capture { None, Button, Slider, Axis, TouchButtons };
    struct PointerState {
        Capture capture = Capture::None;
        Ref<Component> target;
    };

    template <class Fn>
    void walk(World& world, Fn&& fn);
    void beginPress(World& world, PointerState& s, const Vec2& at);
    void follow(World& world, PointerState& s, const Vec2& at);
    void endPress(World& world, PointerState& s, const Vec2& at);
    void cancel(PointerState& s);
    void holdControl(TouchControl& c, const Vec2& at);

    std::array<PointerState, Input::kMaxPointers> pointers_{};
    std::vector<Component*> canvases_;    // scratch, reused every walk
    std::vector<Ref<TouchControl>> held_; // controls held this frame, released next frame
};

} // namespace engine
