#pragma once
// A camera: the view from its object, looking along the object's +Z with +Y up. The view on
// screen is the active camera's (FxScene::activeCamera: highest depth, ties to the one enabled
// last), so the game switches views by activating and deactivating camera objects.

#include <array>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class CameraClear { Skybox, SolidColor };

template <>
struct EnumNames<CameraClear> {
    static constexpr std::array<const char*, 2> names{"Skybox", "SolidColor"};
};

class Camera : public Component {
public:
    float fieldOfView = 60;     ///< vertical, degrees
    float nearClipPlane = 0.3f; ///< m
    float farClipPlane = 1000;  ///< m
    float depth = 0;            ///< the highest depth among enabled cameras shows
    CameraClear clearFlags = CameraClear::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1}; ///< with SolidColor
    bool orthographic = false;
    float orthographicSize = 5; ///< half the view height in metres, when orthographic
    int cullingMask = -1;       ///< layers drawn, one bit per layer

    /// The active camera of the current world, or null.
    static Camera* main();

    /// World to eye space in OpenGL's convention (looking down -Z); scale of the object ignored.
    Mat4 viewMatrix() const;
    /// Eye to clip space for a view of `aspect` = width / height.
    Mat4 projectionMatrix(float aspect) const;
    /// A world point to screen pixels (origin bottom-left, the current screen size), z = metres
    /// in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    /// The ray from the camera through a screen point (pixels, origin bottom-left).
    struct Ray {
        Vec3 origin, direction;
    };
    Ray ScreenPointToRay(const Vec2& screen) const;

    void OnEnable() override;
    void OnDisable() override;

    static void reflect(TypeBuilder<Camera>& t);
};

} // namespace engine
