/*
 * Builds a label's wording for the input device in use and writes it to the Text on the same
 * object, on a forced refresh and whenever the device changes.
 */
#include "engine/ui/input_text.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

namespace engine {

std::string InputText::wording(InputDevice device) const {
    const std::string* pick = &touch;
    if (device == InputDevice::Controller) pick = !controller.empty() ? &controller : (!keys.empty() ? &keys : &touch);
    else if (device == InputDevice::Keys && !keys.empty()) pick = &keys;
    std::string out;
    out.reserve(pick->size());
    for (size_t i = 0; i < pick->size(); ++i) {
        const char c = (*pick)[i];
        // A brace with no closing one after it is copied as ordinary text.
        const size_t close = c == '{' ? pick->find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            out += c;
            continue;
        }
        out += Input::keyLabel(std::string_view(*pick).substr(i + 1, close - i - 1));
        // In "Press {A}!" the brace is at 6 and close is 8, so the name is substr(7, 1) and the
        // scan resumes at 9.
        i = close;
    }
    return out;
}

void InputText::refresh(bool force) {
    const InputDevice d = Input::device();
    if (!force && d == shown_) return;
    shown_ = d;
    if (Text* t = gameObject().GetComponent<Text>()) t->setText(wording(d));
}

void InputText::reflect(TypeBuilder<InputText>& t) {
    t.field("touch", &InputText::touch);
    t.field("keys", &InputText::keys);
    t.field("controller", &InputText::controller);
}

} // namespace engine
