/*
 * Sets the engine source's pitch and volume afresh every frame from the rigid body's speed, the
 * flight controller's state and the time scale. Start has to read the source's volume before the
 * first Update overwrites it, because the road branch restores that value. Collisions reach the
 * same source by their own path, as one-shots.
 */
#include "vehicle/PlayerSounds.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/FlightController.h"

void PlayerSounds::Start() {
    if (engine::AudioSource* s = engineSound.get()) roadVolume_ = s->volume;
}

void PlayerSounds::Update() {
    engine::AudioSource* s = engineSound.get();
    if (!s) return;
    const engine::Rigidbody* body = gameObject().GetComponent<engine::Rigidbody>();
    const float speed = body ? engine::math::length(body->velocity()) : 0.0f;
    // Share of topSpeed, held to 0..1: 15 m/s of 30 gives 0.5, so a road pitch of 0.7 + 1.1 * 0.5
    // = 1.25. A topSpeed of zero or less gives 0 instead of a division by zero.
    const float t = topSpeed > 0 ? std::clamp(speed / topSpeed, 0.0f, 1.0f) : 0.0f;
    const FlightController* flight = gameObject().GetComponent<FlightController>();
    if (engine::Time::timeScale() == 0) {
        s->volume = 0; // paused or on the lost panel: the frozen vehicle makes no engine noise
    } else if (flight && flight->enabled()) {
        s->pitch = flightPitch + 0.3f * t;
        s->volume = flightVolume;
    } else {
        s->pitch = idlePitch + (topPitch - idlePitch) * t;
        s->volume = roadVolume_;
    }
}

void PlayerSounds::OnCollisionEnter(engine::Collision& collision) {
    // The full length of the relative velocity counts, sideways part included, so a fast glancing
    // touch is heard too.
    if (!crashClip || engine::math::length(collision.relativeVelocity) < crashSpeed) return;
    if (engine::AudioSource* s = engineSound.get()) s->PlayOneShot(crashClip);
}

void PlayerSounds::reflect(engine::TypeBuilder<PlayerSounds>& t) {
    t.field("engineSound", &PlayerSounds::engineSound);
    t.field("crashClip", &PlayerSounds::crashClip);
    t.field("idlePitch", &PlayerSounds::idlePitch);
    t.field("topPitch", &PlayerSounds::topPitch);
    t.field("topSpeed", &PlayerSounds::topSpeed);
    t.field("flightPitch", &PlayerSounds::flightPitch);
    t.field("flightVolume", &PlayerSounds::flightVolume);
    t.field("crashSpeed", &PlayerSounds::crashSpeed);
}
