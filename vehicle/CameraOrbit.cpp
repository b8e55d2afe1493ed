/*
 * Moves a camera from mouse input. Each Update applies zoom, then yaw, then edge pan to one
 * transform, so the pan's limit test sees the zoomed position and its direction uses the yaw just
 * set. Start has to run first because it widens the limits that the pan checks; zoom itself is not
 * limited.
 */
#include "vehicle/CameraOrbit.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"

using engine::Input;
using engine::Vec3;

void CameraOrbit::Start() {
    const Vec3 p = transform().position();
    // Added to the configured value: a start at x = -12 with limit 5 gives 17.
    scroll_limit_x += std::abs(p.x);
    scroll_limit_z += std::abs(p.z);
}

void CameraOrbit::Update() {
    engine::Transform& t = transform();
    const float dt = engine::Time::deltaTime();
    const engine::Vec2 pointer = Input::mousePosition();

    // Zoom, in world axes whatever the camera's yaw.
    const float scroll = Input::GetAxis("Mouse ScrollWheel");
    t.Translate(Vec3(0, -scroll * zoom_speed, scroll * zoom_speed));

    // Turn about the vertical axis; this also clears any pitch and roll.
    if (Input::GetMouseButton(1)) {
        // The yaw accumulates in this field and is not read back from the transform, so the first
        // drag turns the camera to the field's value plus that frame's input.
        rotation_y += Input::GetAxis("Mouse X") * speed_x * dt;
        t.setLocalEulerAngles(Vec3(0, rotation_y, 0));
    }

    // Edge pan: one direction per frame; a case whose limit is reached falls through.
    const Vec3 p = t.position();
    const float w = static_cast<float>(Input::screenWidth());
    const float h = static_cast<float>(Input::screenHeight());
    // At 1920 px wide and threshold 5, x from 1915 pans right, below 5 left.
    const float edge = static_cast<float>(edge_threshold);
    Vec3 local(0);
    if (pointer.x >= w - edge && p.x <= scroll_limit_x) local = Vec3(1, 0, 0);
    else if (pointer.x < edge && p.x >= -scroll_limit_x) local = Vec3(-1, 0, 0);
    else if (pointer.y >= h - edge && p.z <= scroll_limit_z) local = Vec3(0, 0, 1);
    else if (pointer.y < edge && p.z >= -scroll_limit_z) local = Vec3(0, 0, -1);
    if (local != Vec3(0)) t.Translate(t.TransformDirection(local) * (speed * dt));
}

void CameraOrbit::reflect(engine::TypeBuilder<CameraOrbit>& t) {
    t.field("speed", &CameraOrbit::speed);
    t.field("zoom_speed", &CameraOrbit::zoom_speed);
    t.field("speed_x", &CameraOrbit::speed_x);
    t.field("rotation_y", &CameraOrbit::rotation_y);
    t.field("edge_threshold", &CameraOrbit::edge_threshold);
    t.field("scroll_limit_x", &CameraOrbit::scroll_limit_x);
    t.field("scroll_limit_z", &CameraOrbit::scroll_limit_z);
}
