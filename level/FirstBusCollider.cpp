/*
 * Plays a camera shot between two rings: the trigger entry freezes the vehicle and swaps the
 * cameras, and a delayed call swaps them back and releases it. FindPlayer has to run before the
 * ring is reached, because both halves act on the Player reference it fills.
 */
#include "level/FirstBusCollider.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/haptics.h"
#include "level/mission_steps.h"
#include "vehicle/FlightController.h"

void FirstBusCollider::Start() {
    mission::setActive(AnimCam, false);
    mission::setActive(Mycam, true);
    Invoke("FindPlayer", 0.2f);
}

void FirstBusCollider::FindPlayer() { Player = world().findWithTag("Player"); }

void FirstBusCollider::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    engine::Debug::Log("Bus Collider ko Hit Howa");
    engine::Haptics::pulse(engine::HapticEvent::Ring);
    // Holds the body itself; the flight speed is zeroed separately below, and only if a flight
    // component exists.
    mission::setKinematic(Player, true);
    // No flight component has started yet in a level flown from the ground: nothing to stop.
    if (FlightController* flight = FlightController::InstanceFlight.get()) flight->AmbientSpeed = 0;
    mission::setActive(FirstRing, false);
    mission::setActive(AnimCam, true);
    mission::setActive(Mycam, false);
    // An empty list is fine: the loop does nothing and the shot still runs.
    for (const auto& civilian : Civilion) mission::setActive(civilian, true);
    Invoke("CameraActive", kShotSeconds);
}

// Undoes the camera swap and the hold made on entry; the first ring stays hidden and the civilians
// stay visible.
void FirstBusCollider::CameraActive() {
    mission::setActive(AnimCam, false);
    mission::setActive(Mycam, true);
    mission::setActive(SecondRing, true);
    mission::setKinematic(Player, false);
}

void FirstBusCollider::reflect(engine::TypeBuilder<FirstBusCollider>& t) {
    t.field("Civilion", &FirstBusCollider::Civilion);
    t.field("AnimCam", &FirstBusCollider::AnimCam).required();
    t.field("Mycam", &FirstBusCollider::Mycam).required();
    t.field("FirstRing", &FirstBusCollider::FirstRing).required();
    t.field("SecondRing", &FirstBusCollider::SecondRing).required();
    // Not required, unlike the cameras and rings: the tag search replaces whatever the scene
    // gives.
    t.field("Player", &FirstBusCollider::Player);
    t.method("FindPlayer", &FirstBusCollider::FindPlayer);
    t.method("CameraActive", &FirstBusCollider::CameraActive);
}
