#pragma once
// Spins a decorative wheel about its own X axis by a fixed 10 degrees every frame. The rate is
// per frame on purpose: the spin speed follows the frame rate.

#include "engine/core/registry.h"

class tyreRotationScript : public engine::Component {
public:
    static constexpr float kDegreesPerFrame = 10;

    void Update() override;

    static void reflect(engine::TypeBuilder<tyreRotationScript>&) {}
};
