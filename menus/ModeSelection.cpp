#include "menus/ModeSelection.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/store/prefs.h"
#include "menus/LevelSelection.h"
#include "shared/progress_keys.h"

namespace {
constexpr int kLevelScene = 4;
constexpr int kVehicleSelection = 2;
} // namespace

void ModeSelection::Start() {
    boxSelect = false;
    checkSelect = false;
}

void ModeSelection::BoxSelection() {
    boxSelect = true;
    enterLevel();
}

void ModeSelection::CheckSelection() {
    checkSelect = true;
    enterLevel();
}

void ModeSelection::Back() { world().loadScene(kVehicleSelection); }

void ModeSelection::enterLevel() {
    // The mode buttons skip the level buttons. Check mode keeps a progress of its own: it plays
    // the furthest level it has unlocked ("unlockCheckSelect"), so finishing one leads to the
    // next. Box mode plays a level chosen earlier in the run again, as a restart would; when none
    // was chosen (the level scene would have nothing to play) the furthest unlocked one.
    const bool chosen = LevelSelection::Levels >= 1 && LevelSelection::Levels <= LevelSelection::kLevelCount;
    if (checkSelect || !chosen) {
        const int unlocked = engine::Prefs::GetInt(checkSelect ? keys::unlockCheckSelect : keys::unlockBoxSelect, 1);
        LevelSelection::Levels = std::clamp(unlocked, 1, LevelSelection::kLevelCount);
    }
    world().loadScene(kLevelScene);
}

void ModeSelection::reflect(engine::TypeBuilder<ModeSelection>& t) {
    t.method("BoxSelection", &ModeSelection::BoxSelection);
    t.method("CheckSelection", &ModeSelection::CheckSelection);
    t.method("Back", &ModeSelection::Back);
    t.staticField("boxSelect", &ModeSelection::boxSelect);
    t.staticField("checkSelect", &ModeSelection::checkSelect);
}
