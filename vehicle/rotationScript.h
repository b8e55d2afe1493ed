#pragma once
// Turns its object 2 degrees about its own X axis every frame. The rate is per frame, not per
// second (120 deg/s at 60 frames per second), and goes on at time scale 0.

#include "engine/core/registry.h"

class rotationScript : public engine::Component {
public:
    void Update() override;

    static void reflect(engine::TypeBuilder<rotationScript>& t);
};
