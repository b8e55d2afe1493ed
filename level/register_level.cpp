#include "game/register_game.h"

#include "engine/core/registry.h"
#include "level/AutoLoad.h"
#include "level/GameManager.h"
#include "level/LoadingScript.h"
#include "level/Loadingscript_alt.h"
#include "level/loadingRotator.h"

namespace game {

void registerLevelTypes() {
    engine::Registry& r = engine::Registry::get();
    r.add<LoadingScript>("LoadingScript");
    r.add<Loadingscript>("Loadingscript");
    r.add<loadingRotator>("loadingRotator");
    r.add<AutoLoad>("AutoLoad");
    r.add<GameManager>("GameManager");
}

} // namespace game
