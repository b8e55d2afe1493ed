#include "menus/LevelSelection.h"

void LevelSelection::reflect(engine::TypeBuilder<LevelSelection>& t) {
    t.staticField("Levels", &LevelSelection::Levels);
}
