/*
 * Turns the vehicle's arrival at the finish into a won level: progress and coins are settled on
 * entry, while the fade-in and the won panel follow as delayed calls, the first scheduling the
 * second. Invoke finds them by name, so its strings must match the names registered in reflect.
 */
#include "level/LevelComplete.h"

#include "engine/physics/rigidbody.h"
#include "level/GameManager.h"
#include "level/WonPanelReward.h"
#include "level/mission_steps.h"
#include "menus/LevelSelection.h"
#include "menus/ModeSelection.h"
#include "shared/progress_keys.h"

void LevelComplete::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    Invoke("FadeIn", 2);
    if (engine::Animator* a = animator.get()) a->SetTrigger("fadeOut");
    // Stopped here, the countdown cannot run out in the seconds before the won panel.
    GameManager::startTimer = false;
    // Each mode has its own progress key; with neither mode set nothing unlocks, but the coins are
    // still paid.
    if (ModeSelection::boxSelect) progress::unlockNextLevel(keys::unlockBoxSelect, LevelSelection::Levels);
    if (ModeSelection::checkSelect) progress::unlockNextLevel(keys::unlockCheckSelect, LevelSelection::Levels);
    progress::awardCoins(kCoins);
    WonPanelReward::record(kCoins);
    // A won level keeps the vehicle where it finished until the scene is left: nothing else
    // stops a flying bus, and the won panel comes 8 s later.
    if (engine::Rigidbody* body = other.attachedRigidbody()) body->setKinematic(true);
}

void LevelComplete::FadeIn() {
    if (engine::Animator* a = animator.get()) {
        // A fadeOut trigger not yet consumed would stay set and could darken the screen again
        // after the fade-in.
        a->ResetTrigger("fadeOut");
        a->SetTrigger("fadeIn");
    }
    mission::setActive(comShip, true);
    Invoke("comPanel", 6);
}

void LevelComplete::comPanel() { mission::levelCommand("complete"); }

void LevelComplete::reflect(engine::TypeBuilder<LevelComplete>& t) {
    t.field("animator", &LevelComplete::animator).required();
    t.field("comShip", &LevelComplete::comShip).required();
    t.method("FadeIn", &LevelComplete::FadeIn);
    t.method("comPanel", &LevelComplete::comPanel);
}
