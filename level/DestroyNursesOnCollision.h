#pragma once
// The walking nurses' trigger: the vehicle running into it loses the level. The trigger removes
// itself first, so the one touch sends one "fail".

#include "engine/core/registry.h"

class DestroyNursesOnCollision : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<DestroyNursesOnCollision>& t);
};
