#include "engine/core/engine_types.h"

namespace engine {
void registerAudioTypes() {}
void installAudio(World&) {}
} // namespace engine
