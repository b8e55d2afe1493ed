/*
 * Fires the patient stop by polling a counter that lives in GameManager rather than here. The
 * trigger callback just adds to it, and Update compares it each frame, so another script's count
 * can complete the pair as well.
 */
#include "level/PatientOnBusScript.h"

#include "engine/core/world.h"
#include "level/GameManager.h"
#include "level/mission_steps.h"

void PatientOnBusScript::Start() {
    once = true;
    cam1 = world().findWithTag("cam1");
    Invoke("findPlayer", 0.1f);
}

void PatientOnBusScript::findPlayer() {
    // Until this has run, `player` keeps its scene value, and Update holds whatever that is.
    player = world().findWithTag("Player");
    mission::setActive(hospialParticles, false);
}

void PatientOnBusScript::OnTriggerEnter(engine::Collider& other) {
    if (mission::isPlayer(other)) ++GameManager::triggerCounter;
}

void PatientOnBusScript::Update() {
    // An exact match: at 1 or 3 nothing happens.
    if (GameManager::triggerCounter != 2 || !once) return;
    mission::setActive(nurses1, true);
    mission::setActive(cam1, true);
    mission::setKinematic(player, true);
    mission::setActive(parkParticle, false);
    mission::setActive(flyButton, false);
    mission::setActive(hospialParticles, true);
    // The counter can stay at 2 for many frames. Without disarming, the next Update would hold the
    // vehicle again after the nurses' scene had released it.
    once = false;
}

void PatientOnBusScript::reflect(engine::TypeBuilder<PatientOnBusScript>& t) {
    t.field("nurses1", &PatientOnBusScript::nurses1).required();
    t.field("cam1", &PatientOnBusScript::cam1);
    t.field("player", &PatientOnBusScript::player);
    t.field("parkParticle", &PatientOnBusScript::parkParticle).required();
    t.field("flyButton", &PatientOnBusScript::flyButton).required();
    t.field("hospialParticles", &PatientOnBusScript::hospialParticles).required();
    t.field("once", &PatientOnBusScript::once);
    t.method("findPlayer", &PatientOnBusScript::findPlayer);
}
