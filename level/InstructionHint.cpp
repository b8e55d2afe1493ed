/*
 * Each update matches the card's visibility to its control and adds up its time on screen, until
 * the limit switches the object off.
 */
#include "level/InstructionHint.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"

void InstructionHint::OnEnable() {
    onScreen_ = 0;
    // Updating at once keeps a card whose control is off from showing until the next update.
    Update();
}

void InstructionHint::show(bool on) {
    if (on == shown_) return;
    shown_ = on;
    if (auto* image = gameObject().GetComponent<engine::Image>()) image->setEnabled(on);
    for (engine::Transform* child : transform().children()) child->gameObject().SetActive(on);
}

void InstructionHint::Update() {
    const engine::GameObject* c = control.get();
    const bool ready = !control || (c && c->activeInHierarchy());
    show(ready);
    if (!ready) return;
    // Frames with the control off returned above: they pause the count without resetting it.
    onScreen_ += engine::Time::deltaTime();
    if (seconds > 0 && onScreen_ >= seconds) {
        show(true); // as the scene has it, for the next time the mission shows it
        gameObject().SetActive(false);
    }
}

void InstructionHint::reflect(engine::TypeBuilder<InstructionHint>& t) {
    t.field("control", &InstructionHint::control);
    t.field("seconds", &InstructionHint::seconds);
}
