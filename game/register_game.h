#pragma once
// Registers every component type of the engine and the game, once per process.

namespace game {

void registerAllTypes();

// One per game folder, each defined in <folder>/register_<folder>.cpp.
void registerLevelTypes();
void registerVehicleTypes();
void registerTrafficTypes();
void registerMenusTypes();
void registerServicesTypes();

} // namespace game
