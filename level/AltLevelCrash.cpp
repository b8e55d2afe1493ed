/*
 * Marks the level lost by leaving 1 in the static CompAndfail::FailCounter, which both handlers
 * share and which opens no panel by itself.
 */
#include "level/AltLevelCrash.h"

#include "engine/platform/haptics.h"
#include "level/CompAndfail.h"
#include "level/LostPanelCause.h"
#include "level/mission_steps.h"

void AltLevelCrash::OnCollisionEnter(engine::Collision& collision) {
    if (!mission::tagged(collision, "Player")) return;
    // Tested before it is set below: at 1 the loss already has its cause, and later contacts
    // neither replace it nor pulse.
    if (CompAndfail::FailCounter != 1) {
        LostPanelCause::record(LossCause::Crash);
        engine::Haptics::pulse(engine::HapticEvent::Crash);
    }
    CompAndfail::FailCounter = 1;
}

void AltLevelCrash::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    // The level's trigger volume is the time-up zone its clock switches on.
    if (CompAndfail::FailCounter != 1) LostPanelCause::record(LossCause::TimeUp);
    CompAndfail::FailCounter = 1;
}

void AltLevelCrash::reflect(engine::TypeBuilder<AltLevelCrash>&) {}
