#pragma once
// A pressable button. A press and release over it (or UiSystem::click) calls its onClick
// bindings in order, unless it is not interactable, is disabled, or sits on an inactive object.
// A click first plays `clickSound` (when set) once on the nearest AudioSource on the button's
// object or above it (the screens keep one on their canvas, on the effects volume).

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui_binding.h"

namespace engine {

template <class T>
class TypeBuilder;
class AudioClip;

class Button : public Component {
public:
    bool interactable = true;
    std::vector<UiBinding> onClick;
    std::shared_ptr<AudioClip> clickSound;

    /// A pointer went down on it and has not yet lifted (for drawing the pressed look).
    bool pressed() const { return pressCount_ > 0; }
    /// Acts as a tap: calls onClick when the button is active, enabled and interactable.
    /// Registered as "click", so scenario steps can tap a button by object path.
    void click();

    void OnDisable() override { pressCount_ = 0; }

    static void reflect(TypeBuilder<Button>& t);

private:
    friend class UiSystem;
    int pressCount_ = 0; // pointers holding it down
};

} // namespace engine
