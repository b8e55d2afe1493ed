#include "level/AltLevelFinish.h"

#include "level/CompAndfail.h"
#include "level/mission_steps.h"

void AltLevelFinish::OnTriggerEnter(engine::Collider& other) {
    if (mission::isPlayer(other)) CompAndfail::CompCounter = 1;
}

void AltLevelFinish::reflect(engine::TypeBuilder<AltLevelFinish>&) {}
