#pragma once
// The loading screen's spinner: turns its object by -5 degrees about its own z axis every frame.
// The step is per frame, not per second, so the spin speed follows the frame rate.

#include "engine/core/registry.h"

class loadingRotator : public engine::Component {
public:
    static constexpr engine::NoFields reflect{};
    void Update() override;
};
