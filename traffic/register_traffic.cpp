/*
 * Adds the traffic components to the engine's registry under string names, which do not follow
 * along when a class is renamed.
 */
#include "game/register_game.h"

#include "engine/core/registry.h"
#include "traffic/ISMART.h"
#include "traffic/PoliceLights.h"
#include "traffic/TrafficLights.h"
#include "traffic/WayPointss.h"
#include "traffic/WayRoad.h"

namespace game {

void registerTrafficTypes() {
    engine::Registry& r = engine::Registry::get();
    r.add<WayRoad>("WayRoad");
    r.add<ISMART>("ISMART");
    r.add<TrafficLights>("TrafficLights");
    r.add<PoliceLights>("PoliceLights");
    r.add<WayPointss>("WayPointss");
}

} // namespace game
