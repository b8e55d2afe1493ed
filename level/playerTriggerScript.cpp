/*
 * Filters for the vehicle, raises the static counter first and only then hands its own object to
 * the world for destruction.
 */
#include "level/playerTriggerScript.h"

#include "engine/core/world.h"
#include "level/GameManager.h"
#include "level/mission_steps.h"

void playerTriggerScript::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    ++GameManager::triggerCounter;
    world().destroy(gameObject());
}

void playerTriggerScript::reflect(engine::TypeBuilder<playerTriggerScript>&) {}
