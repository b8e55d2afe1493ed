#include "engine/core/engine_types.h"

#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace engine {

void registerEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::get();
    if (!r.find("Transform")) r.add<Transform>("Transform");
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
}

} // namespace engine
