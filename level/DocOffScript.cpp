/*
 * Ends the boarding shot when the collider tagged "doc2" arrives, using references that outside
 * the first level are looked up by tag shortly after start.
 */
#include "level/DocOffScript.h"

#include "engine/core/world.h"
#include "engine/platform/haptics.h"
#include "level/mission_steps.h"

void DocOffScript::Start() {
    if (mission::firstLevel()) return;
    // Must run before docOff, which needs doc1, and before GameManager switches the "cam1" camera
    // off at 0.05 s, since the search relies on it being active.
    Invoke("findCam", 0.03f);
    Invoke("docOff", 0.1f);
}

void DocOffScript::findCam() {
    cam = world().findWithTag("cam1");
    doc1 = world().findWithTag("doc");
    player = world().findWithTag("Player");
}

void DocOffScript::docOff() { mission::setActive(doc1, false); }

void DocOffScript::OnTriggerEnter(engine::Collider& other) {
    if (!mission::tagged(other, "doc2")) return;
    mission::setActive(doc1, false);
    mission::setActive(cam, false);
    mission::setKinematic(mission::chosenVehicle(player), false);
    engine::Haptics::pulse(engine::HapticEvent::Boarding); // the doctors are aboard
}

void DocOffScript::reflect(engine::TypeBuilder<DocOffScript>& t) {
    t.field("doc1", &DocOffScript::doc1);
    t.field("cam", &DocOffScript::cam);
    t.field("player", &DocOffScript::player);
    t.method("findCam", &DocOffScript::findCam);
    t.method("docOff", &DocOffScript::docOff);
}
