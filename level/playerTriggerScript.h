#pragma once
// The patient stop's one-shot volume: the vehicle entering it adds 1 to
// GameManager::triggerCounter, then the volume removes itself, so it counts once.

#include "engine/core/registry.h"

class playerTriggerScript : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<playerTriggerScript>& t);
};
