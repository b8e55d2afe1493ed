/*
 * Enters the vehicle components in the engine's one registry, pairing each class with a name
 * string; a new component here needs both its header included and an add line in
 * registerVehicleTypes.
 */
#include "game/register_game.h"

#include "engine/core/registry.h"
#include "vehicle/CameraOrbit.h"
#include "vehicle/FlightController.h"
#include "vehicle/FollowController.h"
#include "vehicle/NewCarController.h"
#include "vehicle/PlayerSounds.h"
#include "vehicle/RCCCarCamera1.h"
#include "vehicle/tyreRotationScript.h"
// combat effects and ambient props
#include "vehicle/Enemyfire.h"
#include "vehicle/Materialmove.h"
#include "vehicle/Movetowards.h"
#include "vehicle/RotateThis.h"
#include "vehicle/fire.h"
#include "vehicle/rotationScript.h"
#include "vehicle/shootiing.h"

namespace game {

void registerVehicleTypes() {
    engine::Registry& r = engine::Registry::get();
    r.add<NewCarController>("NewCarController");
    r.add<PlayerSounds>("PlayerSounds");
    r.add<tyreRotationScript>("tyreRotationScript");
    r.add<FlightController>("FlightController");
    r.add<RCCCarCamera1>("RCCCarCamera1");
    r.add<FollowController>("FollowController");
    r.add<CameraOrbit>("CameraOrbit");
    r.add<fire>("fire");
    // The name is a plain string that the compiler does not check against the class: renaming the
    // class leaves it unchanged, and a typo in it still builds.
    r.add<shootiing>("shootiing");
    r.add<Enemyfire>("Enemyfire");
    r.add<Materialmove>("Materialmove");
    r.add<RotateThis>("RotateThis");
    r.add<rotationScript>("rotationScript");
    r.add<Movetowards>("Movetowards");
}

} // namespace game
