#include "engine/core/engine_types.h"

namespace engine {
void registerUiTypes() {}
void installUi(World&) {}
void installInput(World&) {}
} // namespace engine
