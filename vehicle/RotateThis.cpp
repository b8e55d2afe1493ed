#include "vehicle/RotateThis.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

void RotateThis::Update() {
    // One rotation from the three angles, in the object's own axes.
    transform().Rotate(engine::Vec3(rotationSpeedX, rotationSpeedY, rotationSpeedZ) * engine::Time::deltaTime());
}

void RotateThis::reflect(engine::TypeBuilder<RotateThis>& t) {
    t.field("rotationSpeedX", &RotateThis::rotationSpeedX);
    t.field("rotationSpeedY", &RotateThis::rotationSpeedY);
    t.field("rotationSpeedZ", &RotateThis::rotationSpeedZ);
    t.field("rotationVector", &RotateThis::rotationVector);
}
