/*
 * Starts the doctors' boarding from a count kept in GameManager. Two delayed lookups fill in the
 * camera and the vehicle, the trigger callback raises the count, and Update polls it and throws
 * the switches once.
 */
#include "level/PickUpDoctors.h"

#include "engine/core/world.h"
#include "level/GameManager.h"
#include "level/mission_steps.h"

void PickUpDoctors::Start() {
    onced = true;
    Invoke("findPlayer", 0.06f);
    // Runs before findPlayer although it is scheduled after it, because 0.03 s is shorter than
    // 0.06 s.
    Invoke("findcam", 0.03f);
}

void PickUpDoctors::findPlayer() { player = world().findWithTag("Player"); }

void PickUpDoctors::findcam() { cam = world().findWithTag("cam1"); }

void PickUpDoctors::OnTriggerEnter(engine::Collider& other) {
    // Every entry counts, re-entries included.
    if (mission::isPlayer(other)) ++GameManager::doctorsTriggerCounter;
}

void PickUpDoctors::Update() {
    // Both conditions must hold: a count of 1 keeps waiting, and a count of 2 after firing is
    // ignored.
    if (GameManager::doctorsTriggerCounter != 2 || !onced) return;
    mission::setActive(doctors, true);
    mission::setActive(particles, true);
    mission::setActive(ownParticles, false);
    mission::setActive(cam, true);
    mission::setKinematic(player, true);
    // Keeps later frames, which may still see 2, from holding the vehicle again once the doctors
    // have released it.
    onced = false;
}

void PickUpDoctors::reflect(engine::TypeBuilder<PickUpDoctors>& t) {
    t.field("doctors", &PickUpDoctors::doctors).required();
    t.field("cam", &PickUpDoctors::cam);
    t.field("player", &PickUpDoctors::player);
    t.field("particles", &PickUpDoctors::particles).required();
    t.field("ownParticles", &PickUpDoctors::ownParticles).required();
    t.field("onced", &PickUpDoctors::onced);
    t.method("findPlayer", &PickUpDoctors::findPlayer);
    t.method("findcam", &PickUpDoctors::findcam);
}
