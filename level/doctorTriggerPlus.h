#pragma once
// The doctors' stop's one-shot volume: the vehicle entering it adds 1 to
// GameManager::doctorsTriggerCounter, then the volume removes itself, so it counts once.

#include "engine/core/registry.h"

class doctorTriggerPlus : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<doctorTriggerPlus>& t);
};
