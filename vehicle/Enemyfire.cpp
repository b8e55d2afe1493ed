/*
 * Calls Play on the linked particle effect each frame while the reference resolves.
 */
#include "vehicle/Enemyfire.h"

void Enemyfire::Update() {
    if (engine::ParticleSystem* ps = Dust.get()) ps->Play();
}

void Enemyfire::reflect(engine::TypeBuilder<Enemyfire>& t) { t.field("Dust", &Enemyfire::Dust).required(); }
