/*
 * Shows the fire on a crash and sends "fail" through a delayed call, while its two static counters
 * serve as flags that other level scripts set to 1.
 */
#include "level/CompAndfail.h"

#include "engine/platform/haptics.h"
#include "level/LostPanelCause.h"
#include "level/mission_steps.h"

void CompAndfail::Start() {
    // Statics outlive the scene: a 1 left from the last run would make AltLevelCrash treat the new
    // level as already lost.
    CompCounter = 0;
    FailCounter = 0;
    mission::setActive(FireEffect, false);
}

void CompAndfail::OnCollisionEnter(engine::Collision& collision) {
    if (mission::tagged(collision, "NotFail")) return;
    // Felt once, as the bus hits: the contacts that follow are the same crash.
    if (!crashFelt_) engine::Haptics::pulse(engine::HapticEvent::Crash);
    crashFelt_ = true;
    mission::setActive(FireEffect, true);
    Invoke("failPanel", 2);
}

void CompAndfail::failPanel() {
    LostPanelCause::record(LossCause::Crash);
    mission::levelCommand("fail");
}

void CompAndfail::reflect(engine::TypeBuilder<CompAndfail>& t) {
    t.field("FireEffect", &CompAndfail::FireEffect).required();
    t.method("failPanel", &CompAndfail::failPanel);
    t.staticField("CompCounter", &CompAndfail::CompCounter);
    t.staticField("FailCounter", &CompAndfail::FailCounter);
}
