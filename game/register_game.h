#pragma once
// Registers every component type of the engine and the game, once per process.

namespace game {
void registerAllTypes();
}
