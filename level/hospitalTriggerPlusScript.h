#pragma once
// The hospital's second volume: every entry of the vehicle adds 1 to
// GameManager::dropTriggerCounter. Unlike the other stops' volumes it stays and counts again.

#include "engine/core/registry.h"

class hospitalTriggerPlusScript : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<hospitalTriggerPlusScript>& t);
};
