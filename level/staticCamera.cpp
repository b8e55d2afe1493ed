#include "level/staticCamera.h"

#include "engine/core/game_object.h"

void staticCamera::Update() {
    if (engine::GameObject* p = player.get()) transform().LookAt(p->transform().position());
}

void staticCamera::reflect(engine::TypeBuilder<staticCamera>& t) {
    t.field("player", &staticCamera::player).required();
}
