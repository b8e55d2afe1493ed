#pragma once
// Keeps an enemy's dust effect going: asks it to play every frame, so a stopped effect starts
// again and a running one runs on.

#include "engine/core/registry.h"
#include "engine/fx/particles.h"

class Enemyfire : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> Dust;

    void Update() override;

    static void reflect(engine::TypeBuilder<Enemyfire>& t);
};
