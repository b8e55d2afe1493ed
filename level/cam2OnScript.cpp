/*
 * Runs a camera cut in two timed halves: a trigger entry switches one way, and a call scheduled by
 * name switches back. Start's tag lookup has to run before the first entry, because until then
 * cam1 holds only what the scene data gave it.
 */
#include "level/cam2OnScript.h"

#include "engine/core/world.h"
#include "level/mission_steps.h"

void cam2OnScript::Start() { Invoke("find", 0.03f); }

void cam2OnScript::find() { cam1 = world().findWithTag("cam1"); }

void cam2OnScript::OnTriggerEnter(engine::Collider& other) {
    if (!mission::tagged(other, "nurse1")) return;
    mission::setActive(cam2, true);
    mission::setActive(cam1, false);
    Invoke("nursesON", 3);
}

void cam2OnScript::nursesON() {
    mission::setActive(nurse1, false);
    mission::setActive(nurse2, true);
    mission::setActive(cam1, true);
    mission::setActive(cam2, false);
}

void cam2OnScript::reflect(engine::TypeBuilder<cam2OnScript>& t) {
    t.field("cam1", &cam2OnScript::cam1);
    t.field("cam2", &cam2OnScript::cam2).required();
    t.field("nurse1", &cam2OnScript::nurse1).required();
    t.field("nurse2", &cam2OnScript::nurse2).required();
    // Invoke takes these methods by name, so the strings must match those passed in Start and
    // OnTriggerEnter.
    t.method("find", &cam2OnScript::find);
    t.method("nursesON", &cam2OnScript::nursesON);
}
