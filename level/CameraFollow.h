#pragma once
// A plain chase camera for a target set in the scene: after every frame it eases its yaw and
// height towards the target's and sits `distance` behind it, looking at it. Does nothing while
// `target` is not set.

#include "engine/core/registry.h"

class CameraFollow : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    float distance = 10;       ///< m behind the target, on the horizontal plane
    float height = 5;          ///< m above the target's origin
    float heightDamping = 2;   ///< per second
    float rotationDamping = 3; ///< per second

    void LateUpdate() override;

    static void reflect(engine::TypeBuilder<CameraFollow>& t);
};
