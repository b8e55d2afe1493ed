#pragma once
// Registers the engine's own component types (transform, physics, audio, UI, ...) once, and
// gives a world the engine services every game world has.

namespace engine {

class World;

void registerEngineTypes();
/// Input, physics, audio, UI, effects and platform services for a new world, in that order:
/// services run their hooks in the order they are added (see WorldService), and the UI reads
/// the input sampled before it in the same frame.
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
