/*
 * Turns the object by a constant step on each Update, without reading the frame time.
 */
#include "vehicle/tyreRotationScript.h"

#include "engine/core/transform.h"

void tyreRotationScript::Update() { transform().Rotate(kDegreesPerFrame, 0, 0); }
