#pragma once
// A close chase camera for a target set in the scene, moved every physics step (so it keeps
// pace with a body that the physics moves). `target` is required.

#include "engine/core/registry.h"

class FollowController : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    float distance = 4;           ///< m behind the target, on the horizontal plane
    float height = 1.5f;          ///< m above the target's origin
    float rotationDamping = 0.7f; ///< per second
    float heightDamping = 2.5f;   ///< per second

    void FixedUpdate() override;

    static void reflect(engine::TypeBuilder<FollowController>& t);

private:
    bool reported_ = false;
};
