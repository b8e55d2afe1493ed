/*
 * Records the hazard as the cause before sending the fail command, so the cause is already stored
 * when the level manager reacts.
 */
#include "level/failScript.h"

#include "level/LostPanelCause.h"
#include "level/mission_steps.h"

void failScript::OnCollisionEnter(engine::Collision& collision) {
    if (!mission::tagged(collision, "Player")) return;
    LostPanelCause::record(LossCause::Hazard);
    mission::levelCommand("fail");
}

void failScript::reflect(engine::TypeBuilder<failScript>&) {}
