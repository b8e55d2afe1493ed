#include "game/register_game.h"

#include "engine/core/registry.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "menus/ModeSelection.h"

namespace game {

void registerMenusTypes() {
    engine::Registry& r = engine::Registry::get();
    r.add<LevelSelection>("LevelSelection");
    r.add<ModeSelection>("ModeSelection");
    r.add<LevelSelections>("LevelSelections");
    r.add<Garage>("Garage");
}

} // namespace game
