/*
 * Starts and stops six particle effects as a group, with one shot sound at the start. Each
 * reference is checked on its own, so an empty one is skipped and the others still react. An
 * effect added to the class has to go into both loops, or it would start without stopping.
 */
#include "vehicle/fire.h"

namespace {
constexpr float kShotVolume = 0.5f;
} // namespace

void fire::FireOn() {
    if (engine::AudioSource* source = au.get()) source->PlayOneShot(gun, kShotVolume);
    for (auto* effect : {&dust, &dust1, &dust2, &dust3, &dust4, &dust5})
        if (engine::ParticleSystem* ps = effect->get()) ps->Play();
}

void fire::FireOff() {
    for (auto* effect : {&dust, &dust1, &dust2, &dust3, &dust4, &dust5})
        if (engine::ParticleSystem* ps = effect->get()) ps->Stop();
}

void fire::reflect(engine::TypeBuilder<fire>& t) {
    t.field("dust", &fire::dust).required();
    t.field("dust1", &fire::dust1).required();
    t.field("dust2", &fire::dust2).required();
    t.field("dust3", &fire::dust3).required();
    t.field("dust4", &fire::dust4).required();
    t.field("dust5", &fire::dust5).required();
    t.field("au", &fire::au).required();
    t.field("gun", &fire::gun).required();
    t.method("FireOn", &fire::FireOn);
    t.method("FireOff", &fire::FireOff);
}
