/*
 * Swaps two cameras and changes the global time scale as the vehicle enters and leaves. Start
 * schedules two steps whose order matters: the lookup must fill staticCam before the second step
 * switches that camera off.
 */
#include "level/lowTimeScale.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "level/mission_steps.h"

void lowTimeScale::Start() {
    Invoke("findStaticCam", 0.01f);
    Invoke("OffStaticCam", 0.02f);
}

void lowTimeScale::findStaticCam() { staticCam = world().findWithTag("cam"); }

void lowTimeScale::OffStaticCam() {
    mission::setActive(staticCam, false);
    mission::setActive(mainCam, true);
}

void lowTimeScale::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    engine::Debug::Log("CubeCamera");
    engine::Time::setTimeScale(kSlowScale);
    mission::setActive(mainCam, false);
    mission::setActive(staticCam, true);
}

void lowTimeScale::OnTriggerExit(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    // Sets 1 outright, not the scale that was in force on entry.
    engine::Time::setTimeScale(1);
    mission::setActive(mainCam, true);
    mission::setActive(staticCam, false);
}

void lowTimeScale::reflect(engine::TypeBuilder<lowTimeScale>& t) {
    t.field("staticCam", &lowTimeScale::staticCam);
    t.field("mainCam", &lowTimeScale::mainCam).required();
    // Both names must match the strings Start passes to Invoke.
    t.method("findStaticCam", &lowTimeScale::findStaticCam);
    t.method("OffStaticCam", &lowTimeScale::OffStaticCam);
}
