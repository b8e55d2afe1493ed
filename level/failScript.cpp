/*
 * Turns a collision with the player's vehicle into a lost level; other objects are ignored.
 */
#include "level/failScript.h"

#include "engine/platform/haptics.h"
#include "level/LostPanelCause.h"
#include "level/mission_steps.h"

void failScript::OnCollisionEnter(engine::Collision& collision) {
    if (!mission::tagged(collision, "Player")) return;
    // The cause must stand before the level is failed.
    LostPanelCause::record(LossCause::Hazard);
    engine::Haptics::pulse(engine::HapticEvent::Crash);
    mission::levelCommand("fail");
}

void failScript::reflect(engine::TypeBuilder<failScript>&) {}
