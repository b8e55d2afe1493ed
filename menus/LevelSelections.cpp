#include "menus/LevelSelections.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/store/prefs.h"
#include "menus/Loadingscript_alt.h"
#include "menus/page_links.h"
#include "menus/unlock_buttons.h"
#include "shared/progress_keys.h"

namespace {
constexpr int kLoadingScene = 0;
constexpr int kLevelScene = 4; // opened by the loading screen
constexpr int kGarage = 2;     // opened by the loading screen after the back button
} // namespace

void LevelSelections::Start() {
    engine::Time::setTimeScale(1);
    engine::AudioListener::setVolume(1);
    CheckLevelStatus = 0;
    CheckLevelStatus = engine::Prefs::GetInt(keys::level, 0);
    menus::unlockButtons(CareerModeButtons, CheckLevelStatus, "LevelSelections", "CareerModeButtons");
}

void LevelSelections::MyLevels(int SwitchCase) {
    if (SwitchCase < 0 || SwitchCase >= kLevelCount) return;
    const int level = SwitchCase + 1;
    CheckLevelStatus = level;
    Loadingscript::leveltoload = kLevelScene;
    world().loadScene(kLoadingScene);
    // Recorded after the load request; the load itself happens at the start of the next frame.
    engine::Prefs::SetInt(keys::Level, level);
}

void LevelSelections::NextLevel() {
    // CONTINUE plays the highest unlocked level. A fresh install ("level" not yet written) has
    // none, and after the last level the count is one past the end: the level scene would open
    // with no level in it, so these play level 1 and the last level.
    CheckLevelStatus = std::clamp(CheckLevelStatus, 1, kLevelCount);
    Loadingscript::leveltoload = 0;
    world().loadScene("scene1");
}

void LevelSelections::LevelsBAckBtnFn() {
    Loadingscript::leveltoload = kGarage;
    world().loadScene("Loading");
}

void LevelSelections::openGamePage() { menus::openPage(gamePageUrl); }
void LevelSelections::openOtherGame(int index) { menus::openListedPage(otherGamesUrls, index, "LevelSelections"); }

void LevelSelections::reflect(engine::TypeBuilder<LevelSelections>& t) {
    t.field("CareerModeButtons", &LevelSelections::CareerModeButtons);
    t.field("gamePageUrl", &LevelSelections::gamePageUrl);
    t.field("otherGamesUrls", &LevelSelections::otherGamesUrls);
    t.method("MyLevels", &LevelSelections::MyLevels);
    t.method("NextLevel", &LevelSelections::NextLevel);
    t.method("LevelsBAckBtnFn", &LevelSelections::LevelsBAckBtnFn);
    t.method("openGamePage", &LevelSelections::openGamePage);
    t.method("openOtherGame", &LevelSelections::openOtherGame);
    t.staticField("CheckLevelStatus", &LevelSelections::CheckLevelStatus);
}
