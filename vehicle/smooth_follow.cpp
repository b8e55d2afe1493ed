/*
 * Places a camera behind a target in two layers: smoothFollow eases yaw and height from the
 * camera's present pose, and placeBehind turns them into a position and rotation. Nothing is
 * stored here between calls; the camera's own transform carries the progress.
 */
#include "vehicle/smooth_follow.h"

#include "engine/core/transform.h"

namespace math = engine::math;
using engine::Vec3;

namespace vehicle {

void placeBehind(engine::Transform& camera, const Vec3& targetPosition, float yaw, float distance, float height,
                 const Vec3& lookAt) {
    Vec3 p = targetPosition - (math::euler(0, yaw, 0) * math::kForward) * distance;
    // Replaces the target's height, so the straight gap exceeds `distance`: 6 m across and 2 m up
    // is about 6.3 m.
    p.y = height;
    camera.setPosition(p);
    // Has to follow setPosition, since the direction is taken from the new place.
    camera.LookAt(lookAt);
}

void smoothFollow(engine::Transform& camera, const engine::Transform& target, float distance, float height,
                  float rotationDamping, float heightDamping, float dt) {
    const Vec3 targetPosition = target.position();
    const float wantedYaw = target.eulerAngles().y;
    const float wantedHeight = targetPosition.y + height;
    const float yaw = math::lerpAngle(camera.eulerAngles().y, wantedYaw, rotationDamping * dt);
    // A rate of 2 with a dt of 0.02 covers 4% of the remaining gap.
    const float currentHeight = math::lerp(camera.position().y, wantedHeight, heightDamping * dt);
    placeBehind(camera, targetPosition, yaw, distance, currentHeight, targetPosition);
}

} // namespace vehicle
