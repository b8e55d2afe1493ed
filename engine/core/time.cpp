#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine {

namespace {
TimeState& state() {
    static TimeState fallback; // no world yet: zeros, so game code never reads garbage
    World* w = World::current();
    return w ? w->time() : fallback;
}
} // namespace

float Time::deltaTime() { return state().deltaTime; }
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
float Time::time() { return static_cast<float>(state().time); }
float Time::timeScale() { return state().timeScale; }
void Time::setTimeScale(float s) { state().timeScale = s >= 0 ? s : 0; } // NaN reads as paused
uint64_t Time::frameCount() { return state().frameCount; }

} // namespace engine
