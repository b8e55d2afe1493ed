/*
 * Stages a slow-motion camera moment: entry slows time and swaps the cameras, then either Update's
 * real-time limit or the vehicle's exit puts both back. running_ marks a moment in progress and
 * shown_ one that ended by its limit, so the exit knows whether anything is left to undo.
 */
#include "level/lowTimeScale.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "level/mission_steps.h"

void lowTimeScale::Start() {
    Invoke("findStaticCam", 0.01f);
    // Later than the search, so the reference has been looked up when it is used.
    Invoke("OffStaticCam", 0.02f);
}

void lowTimeScale::findStaticCam() { staticCam = world().findWithTag("cam"); }

void lowTimeScale::OffStaticCam() {
    mission::setActive(staticCam, false);
    mission::setActive(mainCam, true);
}

void lowTimeScale::Update() {
    if (!running_ || momentSeconds <= 0) return;
    if (engine::Time::timeScale() == 0) return; // paused or ended: the moment waits
    // Scaled time would stretch the moment: at scale 0.3, a limit of 3 s would last 10.
    elapsed_ += engine::Time::unscaledDeltaTime();
    if (elapsed_ >= momentSeconds) endMoment();
}

void lowTimeScale::endMoment() {
    running_ = false;
    shown_ = true;
    // Only its own slow motion: a resume has already set 1, a pause or the lost panel holds 0.
    if (engine::Time::timeScale() == kSlowScale) engine::Time::setTimeScale(1);
    mission::setActive(mainCam, true);
    mission::setActive(staticCam, false);
}

void lowTimeScale::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    if (momentSeconds > 0 && shown_) return; // seen this pass already
    running_ = true;
    // Another player collider entering mid-moment starts the limit afresh.
    elapsed_ = 0;
    engine::Debug::Log("CubeCamera");
    engine::Time::setTimeScale(kSlowScale);
    mission::setActive(mainCam, false);
    mission::setActive(staticCam, true);
}

void lowTimeScale::OnTriggerExit(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    // Read before the flags are cleared. With a limit of 3 s and a stay of 8 s it is true, and
    // leaving only re-arms the zone.
    const bool endedAlready = momentSeconds > 0 && shown_ && !running_;
    running_ = shown_ = false;
    if (endedAlready) return; // the time scale and the cameras are the level's again
    engine::Time::setTimeScale(1);
    mission::setActive(mainCam, true);
    mission::setActive(staticCam, false);
}

void lowTimeScale::reflect(engine::TypeBuilder<lowTimeScale>& t) {
    t.field("staticCam", &lowTimeScale::staticCam);
    t.field("mainCam", &lowTimeScale::mainCam).required();
    t.field("momentSeconds", &lowTimeScale::momentSeconds);
    t.method("findStaticCam", &lowTimeScale::findStaticCam);
    t.method("OffStaticCam", &lowTimeScale::OffStaticCam);
}
