// Registration of the camera, light, mesh and render-settings types, and the FX lists service.

#include <memory>

#include "engine/core/engine_types.h"
#include "engine/core/registry.h"
#include "engine/fx/camera.h"
#include "engine/fx/fx_scene.h"
#include "engine/fx/light.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/fx/render_settings.h"

namespace engine {

void registerFxTypes() {
    Registry& r = Registry::get();
    r.addOnce<Camera>("Camera");
    r.addOnce<Light>("Light");
    r.addOnce<MeshRenderer>("MeshRenderer");
    r.addOnce<RenderSettings>("RenderSettings");
}

void installFx(World& world) {
    if (!world.service<FxScene>()) world.addService(std::make_unique<FxScene>());
}

} // namespace engine
