#include "engine/core/engine_types.h"

namespace engine {
void registerPhysicsTypes() {}
void installPhysics(World&) {}
} // namespace engine
