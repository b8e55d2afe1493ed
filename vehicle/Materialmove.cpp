/*
 * Derives a texture offset from the clock each frame and writes it to the renderer that Start
 * looked up.
 */
#include "vehicle/Materialmove.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

void Materialmove::Start() {
    rend1 = gameObject().GetComponent<engine::MeshRenderer>();
    if (!rend1)
        engine::Debug::LogError("Materialmove on '" + gameObject().path() +
                                "' needs a MeshRenderer on the same object; nothing scrolls");
}

void Materialmove::Update() {
    engine::MeshRenderer* renderer = rend1.get();
    // Start has already logged a missing renderer, so this stays silent.
    if (!renderer) return;
    // At 4 s and -0.5 the offset is -2; nothing accumulates between frames.
    renderer->material().SetTextureOffset("_MainTex", engine::Vec2(engine::Time::time() * scrollSpeed, 0));
}

void Materialmove::reflect(engine::TypeBuilder<Materialmove>& t) {
    t.field("scrollSpeed", &Materialmove::scrollSpeed);
    t.field("rend1", &Materialmove::rend1);
}
