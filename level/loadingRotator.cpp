/*
 * Turns its object by a constant step, without scaling by delta time.
 */
#include "level/loadingRotator.h"

#include "engine/core/transform.h"

void loadingRotator::Update() { transform().Rotate(0, 0, -5); }
