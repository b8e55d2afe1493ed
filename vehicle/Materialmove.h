#pragma once
// Scrolls the main texture of its object's material sideways: the offset is (game clock x
// scrollSpeed, 0), recomputed each frame, so it stops with the clock at time scale 0. It writes
// this renderer's own material copy; other objects sharing the material stay still.

#include "engine/core/registry.h"
#include "engine/fx/mesh_renderer.h"

class Materialmove : public engine::Component {
public:
    float scrollSpeed = -0.5f;               ///< texture widths per second of game clock
    engine::Ref<engine::MeshRenderer> rend1; ///< the object's renderer, found on start

    void Start() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<Materialmove>& t);
};
