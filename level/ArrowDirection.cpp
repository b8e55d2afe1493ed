/*
 * Looks up its target once, then turns the object along the line to it on each update.
 */
#include "level/ArrowDirection.h"

#include "engine/core/world.h"

void ArrowDirection::Start() { target = world().findWithTag("checkpoint"); }

void ArrowDirection::Update() {
    engine::GameObject* t = target.get();
    if (!t) return;
    // With the target at (10, 0, 5) and the arrow at (4, 0, 5) this is (6, 0, 0), so the arrow
    // faces +X.
    relativePos = t->transform().position() - transform().position();
    rotation = engine::math::lookRotation(relativePos, engine::math::kUp);
    transform().setRotation(rotation);
}

void ArrowDirection::reflect(engine::TypeBuilder<ArrowDirection>& t) {
    t.field("target", &ArrowDirection::target);
    t.field("relativePos", &ArrowDirection::relativePos);
    t.field("rotation", &ArrowDirection::rotation);
}
