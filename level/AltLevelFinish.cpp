#include "level/AltLevelFinish.h"

#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "level/CompAndfail.h"
#include "level/mission_steps.h"
#include "menus/HudCountdown.h"

void AltLevelFinish::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    CompAndfail::CompCounter = 1;
    // The car stops at the flag: a held throttle must not drive it on behind the won panel.
    if (engine::Rigidbody* body = other.attachedRigidbody()) body->setKinematic(true);
    // And so does the level's clock: its time bar and its count-down show the time it was won in.
    if (engine::Animation* clock = gameObject().GetComponentInParent<engine::Animation>()) {
        clock->Stop();
        std::vector<HudCountdown*> shown;
        clock->gameObject().GetComponentsInChildren<HudCountdown>(shown, false);
        for (HudCountdown* c : shown) c->setEnabled(false);
    }
}

void AltLevelFinish::reflect(engine::TypeBuilder<AltLevelFinish>&) {}
