/*
 * Moves the camera behind its target once per LateUpdate, leaving the easing to
 * vehicle::smoothFollow and the choice of bus to mission::chosenVehicle.
 */
#include "level/CameraFollow.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "level/mission_steps.h"
#include "vehicle/smooth_follow.h"

void CameraFollow::LateUpdate() {
    engine::Transform* t = mission::chosenVehicle(target).get(); // a scene's bus 0 stands for the chosen bus
    if (!t) return;
    // Both dampings are plain floats, rotation first: swapped, they would still compile but ease
    // the wrong motion.
    vehicle::smoothFollow(transform(), *t, distance, height, rotationDamping, heightDamping, engine::Time::deltaTime());
}

void CameraFollow::reflect(engine::TypeBuilder<CameraFollow>& t) {
    t.field("target", &CameraFollow::target);
    t.field("distance", &CameraFollow::distance);
    t.field("height", &CameraFollow::height);
    t.field("heightDamping", &CameraFollow::heightDamping);
    t.field("rotationDamping", &CameraFollow::rotationDamping);
}
