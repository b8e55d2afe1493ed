#pragma once
// Registers the engine's own component types (transform, physics, audio, UI, ...) once, and
// gives a world the engine services every game world has.

namespace engine {

class World;

void registerEngineTypes();
/// Input, physics, audio and UI services for a new world.
void installEngineServices(World& world);

// Per-module parts of the above, each defined in its module.
void registerPhysicsTypes();
void registerAudioTypes();
void registerUiTypes();
void registerAnimFxTypes();
void registerFxTypes();
void installPhysics(World& world);
void installAudio(World& world);
void installUi(World& world);
void installInput(World& world);
void installFx(World& world);

} // namespace engine
