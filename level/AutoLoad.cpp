/*
 * The first copy to wake claims the static Instance; a later one finds it taken and destroys its
 * own object.
 */
#include "level/AutoLoad.h"

#include "engine/core/world.h"

void AutoLoad::Awake() {
    if (Instance && Instance.get() != this) {
        world().destroy(gameObject());
        return;
    }
    Instance = this;
    world().dontDestroyOnLoad(gameObject());
}

void AutoLoad::reflect(engine::TypeBuilder<AutoLoad>& t) { t.staticField("Instance", &AutoLoad::Instance); }
