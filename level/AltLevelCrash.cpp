#include "level/AltLevelCrash.h"

#include "level/CompAndfail.h"
#include "level/mission_steps.h"

void AltLevelCrash::OnCollisionEnter(engine::Collision& collision) {
    if (mission::tagged(collision, "Player")) CompAndfail::FailCounter = 1;
}

void AltLevelCrash::OnTriggerEnter(engine::Collider& other) {
    if (mission::isPlayer(other)) CompAndfail::FailCounter = 1;
}

void AltLevelCrash::reflect(engine::TypeBuilder<AltLevelCrash>&) {}
