#include "level/SecondBusCollider.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/haptics.h"
#include "level/mission_steps.h"
#include "vehicle/FlightController.h"

void SecondBusCollider::Start() {
    Player = world().findWithTag("Player");
    mission::setActive(AnimCam, false);
    mission::setActive(Mycam, true);
}

void SecondBusCollider::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    engine::Debug::Log("Bus Collider ko Hit Howa");
    engine::Haptics::pulse(engine::HapticEvent::Ring);
    mission::setKinematic(Player, true);
    if (FlightController* flight = FlightController::InstanceFlight.get()) flight->AmbientSpeed = 0;
    mission::setActive(SecondRing, false);
    mission::setActive(AnimCam, true);
    mission::setActive(Mycam, false);
    for (const auto& civilian : Civilion) mission::setActive(civilian, true);
    // The shot ends as the first ring's does; without this the vehicle would hang in the air
    // under the animated camera for the rest of the level.
    Invoke("CameraActive", kShotSeconds);
}

void SecondBusCollider::CameraActive() {
    mission::setActive(AnimCam, false);
    mission::setActive(Mycam, true);
    // A won level keeps the vehicle held until the scene is left: where the second ring is the
    // hospital's own gate the shot ends after the won panel, and letting go would drop the bus.
    if (!mission::levelWon()) mission::setKinematic(Player, false);
}

void SecondBusCollider::reflect(engine::TypeBuilder<SecondBusCollider>& t) {
    t.field("Civilion", &SecondBusCollider::Civilion);
    t.field("AnimCam", &SecondBusCollider::AnimCam).required();
    t.field("Mycam", &SecondBusCollider::Mycam).required();
    t.field("SecondRing", &SecondBusCollider::SecondRing).required();
    t.field("Player", &SecondBusCollider::Player);
    t.method("CameraActive", &SecondBusCollider::CameraActive);
}
