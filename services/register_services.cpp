/*
 * Adds the two service components to the registry, each under the name by which it can be looked
 * up.
 */
#include "game/register_game.h"

#include "engine/core/registry.h"
#include "services/AdsIntegration.h"
#include "services/LeaderboardManager.h"

namespace game {

void registerServicesTypes() {
    engine::Registry& r = engine::Registry::get();
    r.add<AdsIntegration>("AdsIntegration");
    r.add<LeaderboardManager>("LeaderboardManager");
}

} // namespace game
