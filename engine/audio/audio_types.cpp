// Registration of the audio types, and the audio service of a world.

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine_types.h"
#include "engine/core/registry.h"

namespace engine {

void registerAudioTypes() {
    Registry& r = Registry::get();
    r.addOnce<AudioSource>("AudioSource");
    r.addOnce<AudioListener>("AudioListener");
}

void installAudio(World& world) {
    if (!world.service<AudioSystem>()) world.addService(std::make_unique<AudioSystem>());
}

} // namespace engine
