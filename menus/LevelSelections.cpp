#include "menus/LevelSelections.h"

void LevelSelections::reflect(engine::TypeBuilder<LevelSelections>& t) {
    t.staticField("CheckLevelStatus", &LevelSelections::CheckLevelStatus);
}
