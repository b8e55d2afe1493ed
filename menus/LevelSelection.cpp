/*
 * Opens level buttons according to the stored unlock count and passes the pick on through static
 * fields that outlast this scene. A valid click sets Levels, then loadGameScene sets
 * LoadingScript::LeveltoLoad and loads the loading screen.
 */
#include "menus/LevelSelection.h"

#include "engine/core/world.h"
#include "engine/store/prefs.h"
#include "menus/LoadingScript.h"
#include "menus/unlock_buttons.h"
#include "services/AdsIntegration.h"
#include "shared/progress_keys.h"

namespace {
constexpr int kLoadingScene = 0;
constexpr int kLevelScene = 4; // opened by the loading screen
constexpr int kVehicleSelection = 2;
} // namespace

// Covers leaving by a route other than the two buttons, so the native ad shown in Start does not
// outlive the screen.
void LevelSelection::OnDestroy() {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveAdmobNative();
}

void LevelSelection::Start() {
    unlockLevels = engine::Prefs::GetInt(keys::unlockBoxSelect, 0);
    menus::unlockButtons(LevelsToUnlock, unlockLevels, "LevelSelection", "LevelsToUnlock");
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->ShowAdmobNative();
}

void LevelSelection::OnLevelClicked(int level) {
    // An out-of-range number is ignored and keeps the previous Levels.
    if (level < 1 || level > kLevelCount) return;
    Levels = level;
    loadGameScene();
}

// Also registered by name, so it can run without OnLevelClicked; Levels then keeps its last value.
void LevelSelection::loadGameScene() {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveAdmobNative();
    LoadingScript::LeveltoLoad = kLevelScene;
    world().loadScene(kLoadingScene);
}

void LevelSelection::Back() {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveAdmobNative();
    world().loadScene(kVehicleSelection);
}

void LevelSelection::reflect(engine::TypeBuilder<LevelSelection>& t) {
    t.field("unlockLevels", &LevelSelection::unlockLevels);
    t.field("LevelsToUnlock", &LevelSelection::LevelsToUnlock);
    t.method("OnLevelClicked", &LevelSelection::OnLevelClicked);
    t.method("loadGameScene", &LevelSelection::loadGameScene);
    t.method("Back", &LevelSelection::Back);
    t.staticField("Levels", &LevelSelection::Levels);
}
