#include "engine/fx/light.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/fx/fx_scene.h"

namespace engine {

void Light::OnEnable() {
    if (auto* fx = world().service<FxScene>()) fx->addLight(this);
}

void Light::OnDisable() {
    if (auto* fx = world().service<FxScene>()) fx->removeLight(this);
}

void Light::reflect(TypeBuilder<Light>& t) {
    // "type" already names the component in scene data, so the light's kind is "lightType" there.
    t.field("lightType", &Light::type);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("shadows", &Light::shadows);
    t.staticField("shadowsAllowed", &Light::shadowsAllowed);
}

} // namespace engine
