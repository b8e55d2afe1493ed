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

namespace {
template <class T>
void addOnce(Registry& r, const char* name) {
    if (!r.find(name)) r.add<T>(name);
}
} // namespace

void registerFxTypes() {
    Registry& r = Registry::get();
    addOnce<Camera>(r, "Camera");
    addOnce<Light>(r, "Light");
    addOnce<MeshRenderer>(r, "MeshRenderer");
    addOnce<RenderSettings>(r, "RenderSettings");
}

void installFx(World& world) {
    if (!world.service<FxScene>()) world.addService(std::make_unique<FxScene>());
}

} // namespace engine
