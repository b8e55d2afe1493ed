/*
 * Counts vehicle entries in a static counter shared with GameManager and polls it each frame, so
 * the win fires from Update and not from the trigger itself. The win then runs in two stages: the
 * scene changes and the reward at once, the "complete" command by a delayed call.
 */
#include "level/DropOnHospitalScript.h"

#include "engine/core/world.h"
#include "level/GameManager.h"
#include "level/WonPanelReward.h"
#include "level/mission_steps.h"
#include "menus/LevelSelection.h"
#include "shared/progress_keys.h"

void DropOnHospitalScript::Start() {
    oncew = true;
    // Looked up right here because GameManager switches this camera off 0.05 s after load.
    cam1 = world().findWithTag("cam1");
    Invoke("findPlayer", 0.1f);
}

void DropOnHospitalScript::findPlayer() { player = world().findWithTag("Player"); }

void DropOnHospitalScript::OnTriggerEnter(engine::Collider& other) {
    if (mission::isPlayer(other)) ++GameManager::dropTriggerCounter;
}

void DropOnHospitalScript::Update() {
    if (GameManager::dropTriggerCounter != 2 || !oncew) return;
    // GameManager::Update returns early while this is false, so the time cannot run out during the
    // 3 s before "complete".
    GameManager::startTimer = false;
    Invoke("comPanelTrue", 3);
    mission::setActive(particle, false);
    mission::setActive(cam1, true);
    mission::setActive(nurse, true);
    mission::setActive(flyButton, false);
    mission::setKinematic(player, true);
    progress::unlockNextLevel(keys::unlockBoxSelect, LevelSelection::Levels);
    progress::awardCoins(kCoins);
    WonPanelReward::record(kCoins);
    // The counter stays at 2 after the stop, so without this the next frame would pay again: 500
    // coins after two frames.
    oncew = false;
}

void DropOnHospitalScript::comPanelTrue() { mission::levelCommand("complete"); }

void DropOnHospitalScript::reflect(engine::TypeBuilder<DropOnHospitalScript>& t) {
    t.field("cam1", &DropOnHospitalScript::cam1);
    t.field("nurse", &DropOnHospitalScript::nurse).required();
    t.field("flyButton", &DropOnHospitalScript::flyButton).required();
    t.field("player", &DropOnHospitalScript::player);
    t.field("particle", &DropOnHospitalScript::particle).required();
    t.field("oncew", &DropOnHospitalScript::oncew);
    t.method("findPlayer", &DropOnHospitalScript::findPlayer);
    t.method("comPanelTrue", &DropOnHospitalScript::comPanelTrue);
}
