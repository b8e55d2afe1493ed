/*
 * Ends the level when the vehicle enters the trigger.
 */
#include "level/DestroyNursesOnCollision.h"

#include "engine/core/world.h"
#include "engine/platform/haptics.h"
#include "level/LostPanelCause.h"
#include "level/mission_steps.h"

void DestroyNursesOnCollision::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    world().destroy(gameObject());
    // Stored before "fail" goes out, so the cause is in place when the command is handled.
    LostPanelCause::record(LossCause::Nurses);
    engine::Haptics::pulse(engine::HapticEvent::Crash);
    mission::levelCommand("fail");
}

void DestroyNursesOnCollision::reflect(engine::TypeBuilder<DestroyNursesOnCollision>&) {}
