#pragma once
// The selection screens' showcase: the camera rig (an object at the vehicle with the camera as a
// child, looking at it) carries a CameraOrbit, whose yaw this turns slowly round the vehicle on
// display while the player is not turning it by hand (secondary pointer button held). The yaw is
// kept within one turn, so a screen left open for hours orbits as smoothly as at first.

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "vehicle/CameraOrbit.h"

class ShowcaseTurn : public engine::Component {
public:
    engine::Ref<CameraOrbit> orbit; ///< the rig's CameraOrbit (required)
    float degreesPerSecond = 6;     ///< one turn a minute; negative turns the other way

    void Update() override;

    static void reflect(engine::TypeBuilder<ShowcaseTurn>& t);
};
