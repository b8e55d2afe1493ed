#include "level/doctorTriggerPlus.h"

#include "engine/core/world.h"
#include "level/GameManager.h"
#include "level/mission_steps.h"

void doctorTriggerPlus::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    ++GameManager::doctorsTriggerCounter;
    // Gone at the end of this frame; an object marked for destruction gets no further entries.
    world().destroy(gameObject());
}

void doctorTriggerPlus::reflect(engine::TypeBuilder<doctorTriggerPlus>&) {}
