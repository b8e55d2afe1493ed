#pragma once
// Glides its object toward `target` at `speed` (never past it), following the target as it
// moves, and destroys its object when it enters a trigger together with a collider tagged
// "ColliderHit". Other colliders do nothing.

#include "engine/core/registry.h"
#include "engine/core/transform.h"

class Movetowards : public engine::Component {
public:
    engine::Ref<engine::Transform> target; ///< the point to move to
    float speed = 0;                       ///< m/s

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<Movetowards>& t);
};
