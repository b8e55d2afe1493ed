#include "game/register_game.h"

namespace game {

void registerVehicleTypes() {}

} // namespace game
