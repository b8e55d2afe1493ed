#pragma once
// A fixed camera that keeps the player in view: every frame it turns to look at `player`, with
// world up as its up direction.

#include "engine/core/registry.h"

class staticCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;

    void Update() override;

    static void reflect(engine::TypeBuilder<staticCamera>& t);
};
