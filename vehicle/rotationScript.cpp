/*
 * Applies a step fixed in the code on every Update, so reflect registers no field.
 */
#include "vehicle/rotationScript.h"

#include "engine/core/transform.h"

namespace {
constexpr float kDegreesPerFrame = 2;
} // namespace

void rotationScript::Update() { transform().Rotate(kDegreesPerFrame, 0, 0); }

void rotationScript::reflect(engine::TypeBuilder<rotationScript>&) {}
