#include "game/register_game.h"

namespace game {

void registerTrafficTypes() {}

} // namespace game
