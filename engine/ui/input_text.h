#pragma once
// A text that names the controls of the device in use: one wording for touch, one for the
// keyboard, one for a game controller, switched as the player changes device. In the wording,
// `{Name}` becomes the key bound to that control or button ("{FlyButton}" -> "F", from the key
// bindings), so a remapped key is named as the player set it. Sits on an object with a Text.

#include <string>

#include "engine/core/component.h"
#include "engine/input/input.h"

namespace engine {

template <class T>
class TypeBuilder;

class InputText : public Component {
public:
    std::string touch;      ///< the wording on a touch screen
    std::string keys;       ///< with the keyboard; empty: the touch wording
    std::string controller; ///< with a game controller; empty: the keys wording

    /// The wording for `device`, with the key names filled in.
    std::string wording(InputDevice device) const;

    void Start() override { refresh(true); }
    void Update() override { refresh(false); }

    static void reflect(TypeBuilder<InputText>& t);

private:
    void refresh(bool force);
    InputDevice shown_ = InputDevice::Touch;
};

} // namespace engine
