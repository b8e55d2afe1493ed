/*
 * Keeps a renderer listed in the world's FxScene while it is enabled and settles which material it
 * draws: the shared one until material() makes a private copy, which then wins until
 * setSharedMaterial() drops it.
 */
#include "engine/fx/mesh_renderer.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/fx/fx_scene.h"

namespace engine {

void MeshRenderer::setSharedMaterial(MaterialPtr m) {
    slot_.shared = std::move(m);
    // A reference obtained earlier from material() must not be used after this.
    slot_.instance.reset();
}

Material& MeshRenderer::material() {
    if (!slot_.instance) {
        const MaterialPtr& base = slot_.shared ? slot_.shared : Material::find("Default");
        slot_.instance = std::make_shared<Material>(*base);
        if (!slot_.instance->name.empty()) slot_.instance->name += " (Instance)";
    }
    return *slot_.instance;
}

const Material& MeshRenderer::drawnMaterial() const {
    if (slot_.instance) return *slot_.instance;
    if (slot_.shared) return *slot_.shared;
    // Looked up once per process; the static pointer keeps the material alive, so the returned
    // reference stays valid.
    static const MaterialPtr fallback = Material::find("Default");
    return *fallback;
}

void MeshRenderer::OnEnable() {
    if (auto* fx = world().service<FxScene>()) fx->addRenderer(this);
}

void MeshRenderer::OnDisable() {
    if (auto* fx = world().service<FxScene>()) fx->removeRenderer(this);
}

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    t.field("material", &MeshRenderer::slot_);
    t.field("castShadows", &MeshRenderer::castShadows);
    t.field("receiveShadows", &MeshRenderer::receiveShadows);
}

} // namespace engine
