/*
 * Each frame resolves the vehicle through chosenVehicle, which may rewrite player itself, and aims
 * at it; with no vehicle the camera keeps its last rotation.
 */
#include "level/staticCamera.h"

#include "level/mission_steps.h"

#include "engine/core/game_object.h"

void staticCamera::Update() {
    if (engine::GameObject* p = mission::chosenVehicle(player).get()) transform().LookAt(p->transform().position());
}

void staticCamera::reflect(engine::TypeBuilder<staticCamera>& t) {
    t.field("player", &staticCamera::player).required();
}
