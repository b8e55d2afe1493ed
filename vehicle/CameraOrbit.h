#pragma once
// A free-look camera for the pointer: the scroll wheel moves it down-and-forward (or up-and-
// back) in world axes, dragging with the secondary button held turns it about the vertical
// axis, and a pointer resting within `edge_threshold` pixels of a screen edge pans it towards
// that edge along its own axes, inside a rectangle (on world x and z) around the world origin
// that on start is widened to contain the start position.
//
// The pan limit is tested before the move, so the camera can end up to speed x dt past it.

#include "engine/core/registry.h"

class CameraOrbit : public engine::Component {
public:
    float speed = 2;          ///< edge pan, m/s
    float zoom_speed = 2;     ///< m per unit of scroll
    float speed_x = 200;      ///< degrees per second per unit of "Mouse X"
    float rotation_y = 0;     ///< current yaw, degrees
    int edge_threshold = 5;   ///< px
    float scroll_limit_x = 5; ///< half-width of the pan rectangle, m (world x)
    float scroll_limit_z = 5; ///< half-depth of the pan rectangle, m (world z)

    void Start() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<CameraOrbit>& t);
};
