// Registration of the UI and touch-control types, and the input and UI services of a world.

#include <memory>

#include "engine/core/engine_types.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/input/key_bindings.h"
#include "engine/input/touch_control.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/input_text.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/turn_device_screen.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Text::reflect(TypeBuilder<Text>& t) {
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("color", &Text::color);
    t.field("alignment", &Text::alignment);
    t.field("font", &Text::font);
    t.field("raycastTarget", &Text::raycastTarget);
    // The only method registered for Text; Image below registers fields alone.
    t.method("setText", &Text::setText);
}

void Image::reflect(TypeBuilder<Image>& t) {
    t.field("color", &Image::color);
    t.field("sprite", &Image::sprite);
    t.field("type", &Image::type);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillAmount", &Image::fillAmount);
    t.field("raycastTarget", &Image::raycastTarget);
}

void registerUiTypes() {
    Registry& r = Registry::get();
    r.addOnce<Canvas>("Canvas");
    r.addOnce<UIRect>("UIRect");
    r.addOnce<Text>("Text");
    r.addOnce<Image>("Image");
    r.addOnce<Button>("Button");
    r.addOnce<Slider>("Slider");
    r.addOnce<TouchControl>("TouchControl");
    r.addOnce<ControlLayout>("ControlLayout");
    r.addOnce<InputText>("InputText");
}

void installInput(World& world) {
    if (world.service<Input>()) return;
    Input& input = world.addService(std::make_unique<Input>());
    KeyBindings::defaults().nameKeys(input); // the app names the player's own bindings over these
}

void installUi(World& world) {
    // The turn-device card is put up or taken down before the UI hit-tests the frame's presses.
    if (!world.service<TurnDeviceScreen>()) world.addService(std::make_unique<TurnDeviceScreen>());
    // A UiSystem already in the world is kept, along with the presses it is tracking.
    if (!world.service<UiSystem>()) world.addService(std::make_unique<UiSystem>());
}

} // namespace engine
