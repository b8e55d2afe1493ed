#include "level/AltLevelFinish.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "level/CompAndfail.h"
#include "level/mission_steps.h"

void AltLevelFinish::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    CompAndfail::CompCounter = 1;
    // The car stops at the flag: a held throttle must not drive it on behind the won panel.
    if (engine::Rigidbody* body = other.attachedRigidbody()) body->setKinematic(true);
}

void AltLevelFinish::reflect(engine::TypeBuilder<AltLevelFinish>&) {}
