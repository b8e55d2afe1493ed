/*
 * Turns particle hits into a push, a fire, a sound and a delayed removal of the object hit. Start
 * fills the fire pool from the effect, and each hit on a rigid body takes one copy from it. Both
 * log messages of a hit are built in line_, so each has to be logged before the next one
 * overwrites it.
 */
#include "vehicle/shootiing.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace {
constexpr float kPush = 300; // N, along the line from the gun to the target
constexpr float kHitVolume = 0.1f;
constexpr float kRemoveAfter = 1.5f; // s
constexpr int kMostFiresReady = 256; // a scene asking for more gets this many, and hits spawn the rest
} // namespace

void shootiing::Start() {
    line_.reserve(64);
    // A negative firePool counts as 0: nothing is made ready, and hits spawn their copies in play.
    if (engine::GameObject* effect = fire_.get())
        fires_.fill(world(), *effect, std::clamp(firePool, 0, kMostFiresReady));
}

void shootiing::OnParticleCollision(engine::GameObject& other) {
    if (!other.CompareTag("Box")) return;
    if (auto* body = other.GetComponent<engine::Rigidbody>()) {
        line_.assign(other.name()).append(" (").append(body->typeName()).append(")");
        engine::Debug::Log(line_);
        // Runs between the two objects' origins, so the push does not depend on where the particle
        // struck.
        const engine::Vec3 away = engine::math::normalized(other.transform().position() - transform().position());
        body->AddForce(away * kPush, engine::ForceMode::Force);
        if (engine::GameObject* effect = fire_.get())
            fires_.take(world(), *effect, other.transform().position(), engine::math::identity());
    }
    if (engine::AudioSource* source = au_.get()) source->PlayOneShot(gun1, kHitVolume);
    line_.assign(other.tag()).append("======");
    engine::Debug::Log(line_);
    world().destroy(other, kRemoveAfter);
}

void shootiing::blast() { world().destroy(gameObject()); }

void shootiing::reflect(engine::TypeBuilder<shootiing>& t) {
    t.field("fire_", &shootiing::fire_).required();
    t.field("au_", &shootiing::au_).required();
    t.field("gun1", &shootiing::gun1).required();
    t.field("firePool", &shootiing::firePool);
    t.method("blast", &shootiing::blast);
}
