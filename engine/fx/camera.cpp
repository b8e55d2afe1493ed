/*
 * Turns a camera object's position, rotation and lens settings into view and projection matrices,
 * and uses both to convert between world points and screen pixels. The two conversions read the
 * current screen size from Input on each call, so results follow a resize. Enabling and disabling
 * a camera registers it with the FxScene service and takes it out again, and main() asks FxScene
 * which camera is active.
 */
#include "engine/fx/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/fx/fx_scene.h"
#include "engine/input/input.h"

namespace engine {

namespace {
Vec2 screenSize() { return Vec2(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight())); }
} // namespace

Camera* Camera::main() {
    FxScene* fx = FxScene::get();
    return fx ? fx->activeCamera() : nullptr;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Mat4 world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    // Our axes are left-handed with +Z forward; OpenGL's eye space looks down -Z.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Keeps the near plane above zero and the far plane beyond it, since equal planes would divide
    // by zero in either projection.
    float n = std::max(nearClipPlane, 1e-3f);
    float f = std::max(farClipPlane, n + 1e-2f);
    // Written as a negation so that NaN, which a 0 by 0 screen gives, also falls back to 1.
    if (!(aspect > 0)) aspect = 1;
    if (orthographic) {
        // With a size of 5 and an aspect of 2, the view spans -10 to 10 across and -5 to 5 up.
        float h = std::max(orthographicSize, 1e-3f);
        return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    float fov = math::clamp(fieldOfView, 1, 179) * math::kDeg2Rad;
    return glm::perspective(fov, aspect, n, f);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec2 size = screenSize();
    Vec4 eye = viewMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix(size.x / size.y) * eye;
    // Avoids dividing by zero for a point level with the camera in perspective. Behind the camera
    // w stays negative and the x and y come out mirrored, so check the returned z before using
    // them.
    float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    Vec2 ndc(clip.x / w, clip.y / w);
    return Vec3((ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, -eye.z);
}

Camera::Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    Vec2 size = screenSize();
    Mat4 inv = glm::inverse(projectionMatrix(size.x / size.y) * viewMatrix());
    Vec2 ndc(screen.x / size.x * 2 - 1, screen.y / size.y * 2 - 1);
    // Unprojects the same pixel on the near and far planes. The ray therefore starts on the near
    // plane, not at the camera's position, which also makes it right for orthographic views.
    Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
    Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    return {pa, math::normalized(pb - pa)};
}

void Camera::OnEnable() {
    if (auto* fx = world().service<FxScene>()) fx->addCamera(this);
}

void Camera::OnDisable() {
    if (auto* fx = world().service<FxScene>()) fx->removeCamera(this);
}

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClipPlane", &Camera::nearClipPlane);
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("depth", &Camera::depth);
    t.field("clearFlags", &Camera::clearFlags);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("orthographic", &Camera::orthographic);
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("cullingMask", &Camera::cullingMask);
}

} // namespace engine
