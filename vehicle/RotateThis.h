#pragma once
// Spins its object about its own axes at constant rates (degrees per second, scaled time).

#include "engine/core/math.h"
#include "engine/core/registry.h"

class RotateThis : public engine::Component {
public:
    float rotationSpeedX = 90;      ///< deg/s about the object's own X axis
    float rotationSpeedY = 90;      ///< deg/s about its own Y axis
    float rotationSpeedZ = 90;      ///< deg/s about its own Z axis
    engine::Vec3 rotationVector{0}; ///< scene data only; the spin does not read it

    void Update() override;

    static void reflect(engine::TypeBuilder<RotateThis>& t);
};
