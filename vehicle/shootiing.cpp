#include "vehicle/shootiing.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace {
constexpr float kPush = 300; // N, along the line from the gun to the target
constexpr float kHitVolume = 0.1f;
constexpr float kRemoveAfter = 1.5f; // s
} // namespace

void shootiing::OnParticleCollision(engine::GameObject& other) {
    if (!other.CompareTag("Box")) return;
    if (auto* body = other.GetComponent<engine::Rigidbody>()) {
        engine::Debug::Log(other.name() + " (" + body->typeName() + ")");
        const engine::Vec3 away = engine::math::normalized(other.transform().position() - transform().position());
        body->AddForce(away * kPush, engine::ForceMode::Force);
        if (engine::GameObject* effect = fire_.get()) {
            engine::GameObject* copy =
                world().instantiate(*effect, other.transform().position(), engine::math::identity());
            if (copy && !copy->activeSelf()) copy->SetActive(true);
        }
    }
    if (engine::AudioSource* source = au_.get()) source->PlayOneShot(gun1, kHitVolume);
    engine::Debug::Log(other.tag() + "======");
    world().destroy(other, kRemoveAfter);
}

void shootiing::blast() { world().destroy(gameObject()); }

void shootiing::reflect(engine::TypeBuilder<shootiing>& t) {
    t.field("fire_", &shootiing::fire_).required();
    t.field("au_", &shootiing::au_).required();
    t.field("gun1", &shootiing::gun1).required();
    t.method("blast", &shootiing::blast);
}
