#include "menus/ShowcaseTurn.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"

void ShowcaseTurn::Update() {
    CameraOrbit* rig = orbit.get();
    if (!rig || engine::Input::GetMouseButton(1)) return; // the player's hand turns it meanwhile
    float yaw = std::fmod(rig->rotation_y + degreesPerSecond * engine::Time::deltaTime(), 360.0f);
    if (!std::isfinite(yaw)) yaw = 0;
    rig->rotation_y = yaw;
    rig->transform().setLocalEulerAngles(engine::Vec3(0, yaw, 0));
}

void ShowcaseTurn::reflect(engine::TypeBuilder<ShowcaseTurn>& t) {
    t.field("orbit", &ShowcaseTurn::orbit).required();
    t.field("degreesPerSecond", &ShowcaseTurn::degreesPerSecond);
}
