#include "level/failScript.h"

#include "level/mission_steps.h"

void failScript::OnCollisionEnter(engine::Collision& collision) {
    if (mission::tagged(collision, "Player")) mission::levelCommand("fail");
}

void failScript::reflect(engine::TypeBuilder<failScript>&) {}
