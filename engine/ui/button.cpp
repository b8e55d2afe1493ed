/*
 * Hands a click over to UiSystem and registers the button's fields and click method by name, so
 * bindings and scenario steps can reach them.
 */
#include "engine/ui/button.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Button::click() { UiSystem::click(*this); }

void Button::reflect(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("onClick", &Button::onClick);
    t.field("clickSound", &Button::clickSound);
    t.method("click", &Button::click);
}

} // namespace engine
