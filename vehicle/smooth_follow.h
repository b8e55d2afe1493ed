#pragma once
// The follow rule the chase cameras share: keep a camera `distance` behind a target on the
// horizontal plane, its yaw and height eased towards the target's, looking at a point.
//
// Rates are per second: yaw and height move the fraction rate x dt of the way (clamped to 1,
// so a long step jumps straight to the wanted values). Yaw takes the shorter way round.

#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace vehicle {

/// The last part of the rule, once yaw and height are eased: places `camera` `distance` behind
/// `targetPosition` along `yaw` (degrees), at world height `height`, and turns it to look at
/// `lookAt` with world up.
void placeBehind(engine::Transform& camera, const engine::Vec3& targetPosition, float yaw, float distance, float height,
                 const engine::Vec3& lookAt);

/// The whole rule for a plain follower: wanted yaw and height from `target`, eased by the
/// damping rates over `dt`, then placeBehind looking at the target's position.
void smoothFollow(engine::Transform& camera, const engine::Transform& target, float distance, float height,
                  float rotationDamping, float heightDamping, float dt);

} // namespace vehicle
