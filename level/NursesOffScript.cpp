/*
 * Reacts to two tags entering its trigger: "nurse2" ends the boarding and readies the chosen
 * vehicle for take-off, while "asdf" brings up the back-to-driving instruction on level 1.
 */
#include "level/NursesOffScript.h"

#include "engine/platform/haptics.h"
#include "level/GameManager.h"
#include "level/mission_steps.h"

void NursesOffScript::OnTriggerEnter(engine::Collider& other) {
    // Two independent tests, in this order.
    if (mission::tagged(other, "nurse2")) {
        mission::setActive(nurse1, false);
        mission::setActive(nurse2, false);
        mission::setActive(cam1, false);
        mission::setActive(cam2, false);
        // A kinematic body ignores forces, so the vehicle has to be released before the fly button
        // can be of use.
        mission::setKinematic(mission::chosenVehicle(player), false);
        mission::setActive(flyButton, true);
        engine::Haptics::pulse(engine::HapticEvent::Boarding); // the patient is aboard
        // Only the instruction depends on level 1 and a live manager; the boarding steps above run
        // on each level.
        if (mission::firstLevel())
            if (GameManager* gm = GameManager::Instance.get()) mission::setActive(gm->flyIns, true);
    }
    if (mission::tagged(other, "asdf") && mission::firstLevel())
        if (GameManager* gm = GameManager::Instance.get()) mission::setActive(gm->busIns, true);
}

void NursesOffScript::reflect(engine::TypeBuilder<NursesOffScript>& t) {
    t.field("nurse1", &NursesOffScript::nurse1).required();
    t.field("nurse2", &NursesOffScript::nurse2).required();
    t.field("cam1", &NursesOffScript::cam1).required();
    t.field("cam2", &NursesOffScript::cam2).required();
    t.field("flyButton", &NursesOffScript::flyButton).required();
    t.field("player", &NursesOffScript::player).required();
}
