#include "engine/core/engine_types.h"

namespace engine {
void registerAnimFxTypes() {}
} // namespace engine
