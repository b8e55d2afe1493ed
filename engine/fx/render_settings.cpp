/*
 * Puts the component on the list of the world's FxScene while it is enabled and takes it off when
 * disabled. A world without that service is skipped in both steps.
 */
#include "engine/fx/render_settings.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/fx/fx_scene.h"

namespace engine {

void RenderSettings::OnEnable() {
    if (auto* fx = world().service<FxScene>()) fx->addSettings(this);
}

void RenderSettings::OnDisable() {
    if (auto* fx = world().service<FxScene>()) fx->removeSettings(this);
}

// Binds each setting to a string name, which is independent of the member's own name in C++.
void RenderSettings::reflect(TypeBuilder<RenderSettings>& t) {
    t.field("skyColor", &RenderSettings::skyColor);
    t.field("horizonColor", &RenderSettings::horizonColor);
    t.field("groundColor", &RenderSettings::groundColor);
    t.field("ambientSky", &RenderSettings::ambientSky);
    t.field("ambientGround", &RenderSettings::ambientGround);
    t.field("fog", &RenderSettings::fog);
    t.field("fogStart", &RenderSettings::fogStart);
    t.field("fogEnd", &RenderSettings::fogEnd);
    t.field("sunDisk", &RenderSettings::sunDisk);
    t.field("exposure", &RenderSettings::exposure);
}

} // namespace engine
