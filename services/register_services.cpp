#include "game/register_game.h"

#include "engine/core/registry.h"
#include "services/AdsIntegration.h"

namespace game {

void registerServicesTypes() { engine::Registry::get().add<AdsIntegration>("AdsIntegration"); }

} // namespace game
