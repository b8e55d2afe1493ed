#pragma once
// The selection screens' showcase: the camera rig (an object at the vehicle with the camera as a
// child, looking at it) carries a CameraOrbit, whose yaw this turns slowly round the vehicle on
// display. The player can turn it by hand: a drag with the secondary pointer button (the
// CameraOrbit's own turn), or a finger or the primary button pressed where the screen shows no
// UI and no platform overlay and moved sideways (the vehicle turns with the finger). The slow turn
// waits while either is held. The yaw is kept within one turn, so a screen left open for hours
// orbits as smoothly as at first.

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "vehicle/CameraOrbit.h"

class ShowcaseTurn : public engine::Component {
public:
    engine::Ref<CameraOrbit> orbit;    ///< the rig's CameraOrbit (required)
    float degreesPerSecond = 6;        ///< one turn a minute; negative turns the other way
    float degreesPerScreenWidth = 180; ///< a swipe across the whole screen turns half round

    void Update() override;

    static void reflect(engine::TypeBuilder<ShowcaseTurn>& t);

private:
    void turnTo(float yaw);
    int dragPointer_ = kNoDrag; ///< the id of the pointer turning it by hand
    float dragX_ = 0;           ///< that pointer's last x, pixels
    static constexpr int kNoDrag = -2;
};
