#pragma once
// The guide arrow: every frame it points its +Z at the checkpoint found on start (tag
// "checkpoint"), world up as up. It keeps that target for the level, also once it is switched
// off; a target that is gone leaves the arrow as it is.

#include "engine/core/math.h"
#include "engine/core/registry.h"

class ArrowDirection : public engine::Component {
public:
    engine::Ref<engine::GameObject> target; ///< found by tag "checkpoint" on start
    engine::Vec3 relativePos{0};            ///< target minus own position, this frame
    engine::Quat rotation{1, 0, 0, 0};      ///< the arrow's rotation, this frame

    void Start() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<ArrowDirection>& t);
};
