/*
 * Raises a static GameManager counter for the vehicle's collider; other colliders are ignored and
 * no state is kept here.
 */
#include "level/hospitalTriggerPlusScript.h"

#include "level/GameManager.h"
#include "level/mission_steps.h"

void hospitalTriggerPlusScript::OnTriggerEnter(engine::Collider& other) {
    if (mission::isPlayer(other)) ++GameManager::dropTriggerCounter;
}

void hospitalTriggerPlusScript::reflect(engine::TypeBuilder<hospitalTriggerPlusScript>&) {}
