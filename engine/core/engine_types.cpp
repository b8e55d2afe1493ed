/*
 * Registers the engine's component types once per process and adds the services to each world
 * given, handing the work to one function per module.
 */
#include "engine/core/engine_types.h"

#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/platform/platform.h"

namespace engine {

void registerEngineTypes() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a nested call returns at once.
    done = true;
    Registry& r = Registry::get();
    r.addOnce<Transform>("Transform");
    registerPhysicsTypes();
    registerAudioTypes();
    registerUiTypes();
    registerAnimFxTypes();
    registerFxTypes();
}

void installEngineServices(World& world) {
    installInput(world);
    installPhysics(world);
    installAudio(world);
    installUi(world);
    installFx(world);
    installPlatform(world); // after input: the platform shares its screen size
}

} // namespace engine
