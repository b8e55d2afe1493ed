/*
 * Runs the engine's type registration, then that of each game folder; after the first call it
 * returns at once.
 */
#include "game/register_game.h"

#include "engine/core/engine_types.h"

namespace game {

void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::registerEngineTypes();
    registerLevelTypes();
    registerVehicleTypes();
    registerTrafficTypes();
    registerMenusTypes();
    registerServicesTypes();
}

} // namespace game
