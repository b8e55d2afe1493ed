/*
 * Each Update either follows one captured pointer or adds the timed turn; both go through turnTo,
 * which writes the wrapped yaw to the CameraOrbit and to its transform. A press is captured only
 * where neither an overlay nor the UI claims its point. While that pointer stays down, Update
 * returns early, so the timed turn cannot add to the drag.
 */
#include "menus/ShowcaseTurn.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/overlays.h"
#include "engine/ui/ui_system.h"

void ShowcaseTurn::Update() {
    CameraOrbit* rig = orbit.get();
    engine::Input* in = engine::Input::get();
    if (!rig || !in) return;

    // A finger (or the primary button) dragging over the open showroom turns it by hand.
    const auto& pointers = in->pointers();
    if (dragPointer_ != kNoDrag) {
        const auto held = std::find_if(pointers.begin(), pointers.end(), [&](const engine::Input::Pointer& p) {
            return p.inUse && p.id == dragPointer_ && p.down;
        });
        const auto* overlays = world().service<engine::PlatformOverlays>();
        if (held == pointers.end() || (overlays && overlays->blocksInput())) {
            // There is no return here, so a new press in this same frame can still start the next
            // drag below.
            dragPointer_ = kNoDrag;
        } else {
            // Movement counts as a share of the screen width: 270 px on a 1080 px screen, at 180
            // degrees, turns 45. The floor of 1 prevents a division by zero.
            const float width = static_cast<float>(std::max(1, engine::Input::screenWidth()));
            turnTo(rig->rotation_y + (held->position.x - dragX_) / width * degreesPerScreenWidth);
            dragX_ = held->position.x;
            return;
        }
    }
    for (const engine::Input::Pointer& p : pointers) {
        if (!p.inUse || !p.pressed || !p.down) continue;
        const auto* overlays = world().service<engine::PlatformOverlays>();
        if (overlays && (overlays->blocksInput() || overlays->coversPoint(p.position))) continue;
        auto* ui = world().service<engine::UiSystem>();
        if (ui && ui->topmostAt(world(), p.position)) continue; // the UI's press
        dragPointer_ = p.id;
        dragX_ = p.position.x;
        return;
    }

    if (engine::Input::GetMouseButton(1)) return; // CameraOrbit's own turn meanwhile
    turnTo(rig->rotation_y + degreesPerSecond * engine::Time::deltaTime());
}

void ShowcaseTurn::turnTo(float yaw) {
    CameraOrbit* rig = orbit.get();
    // fmod keeps the sign: 365 becomes 5 and -365 becomes -5.
    yaw = std::fmod(yaw, 360.0f);
    if (!std::isfinite(yaw)) yaw = 0;
    rig->rotation_y = yaw;
    rig->transform().setLocalEulerAngles(engine::Vec3(0, yaw, 0));
}

void ShowcaseTurn::reflect(engine::TypeBuilder<ShowcaseTurn>& t) {
    t.field("orbit", &ShowcaseTurn::orbit).required();
    t.field("degreesPerSecond", &ShowcaseTurn::degreesPerSecond);
    t.field("degreesPerScreenWidth", &ShowcaseTurn::degreesPerScreenWidth);
}
