#include "level/GameManagers.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "level/CompAndfail.h"
#include "level/LostPanelCause.h"
#include "menus/Garage.h"
#include "menus/LevelSelections.h"
#include "menus/Loadingscript_alt.h"
#include "menus/page_links.h"
#include "shared/progress_keys.h"

namespace {

constexpr int kLevelCount = 10;
constexpr float kControlsDelay = 0.1f; // s after start
constexpr float kOutcomeDelay = 5;     // s from the counter to the panel

constexpr int kLoadingScene = 0;
constexpr int kMainMenuScene = 1;
constexpr int kLevelSelectionScene = 3;

void setActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (engine::GameObject* o = obj.get()) o->SetActive(on);
}

bool isShown(const engine::Ref<engine::GameObject>& obj) {
    const engine::GameObject* o = obj.get();
    return o && o->activeSelf();
}

/// Entry `index` of a scene list, or null (with one error line naming the list) when the scene
/// left it out or its object is gone.
engine::GameObject* entry(const std::vector<engine::Ref<engine::GameObject>>& list, int index, const char* field) {
    engine::GameObject* obj =
        index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].get() : nullptr;
    if (!obj)
        engine::Debug::LogError("GameManagers: '" + std::string(field) + "' has no entry " + std::to_string(index) +
                                " (" + std::to_string(list.size()) + " entries); it is skipped");
    return obj;
}

} // namespace

// --- lifecycle ------------------------------------------------------------------------------------

void GameManagers::Start() {
    LostPanelCause::cause = 0; // a new run of the level: no loss yet
    engine::Time::setTimeScale(1);
    Invoke("PlayerControlEnable", kControlsDelay);
    setActive(CompletePanel, false);
    setActive(FailPanel, false);
    setActive(PausePanel, false);
    Compandfail = false;
    // The counters are statics: an outcome of the previous level would end this one at once.
    CompAndfail::CompCounter = 0;
    CompAndfail::FailCounter = 0;
    activateCar(Garage::CarStatus);
    startLevel(LevelSelections::CheckLevelStatus);
    // The master volume is left as the previous screen set it.
}

void GameManagers::Update() {
    if (CompAndfail::CompCounter == 1 && !Compandfail) {
        Invoke("Complete", kOutcomeDelay);
        Compandfail = true;
    }
    if (CompAndfail::FailCounter == 1 && !Compandfail) {
        Invoke("Fail", kOutcomeDelay);
        Compandfail = true;
    }
}

void GameManagers::activateCar(int car) {
    // Cars outside 1..6 (nothing picked yet) bring no vehicle.
    if (car < 1 || car > 6) return;
    if (engine::GameObject* vehicle = entry(Player, car - 1, "Player")) vehicle->SetActive(true);
}

void GameManagers::startLevel(int level) {
    // 0 (the selection's "next level" before any level was played) and 11 (after the last one)
    // bring no level content; the vehicle stays where the scene put it.
    if (level < 1 || level > kLevelCount) return;
    if (engine::GameObject* content = entry(Levels, level - 1, "Levels")) content->SetActive(true);
    engine::GameObject* start = entry(LevelPosition, level - 1, "LevelPosition");
    engine::GameObject* bus = PlayerBus.get();
    if (start && bus) bus->transform().setPosition(start->transform().position());
}

// --- scheduled calls ----------------------------------------------------------------------------------

void GameManagers::PlayerControlEnable() { setActive(PlayerControl, true); }

void GameManagers::Complete() {
    setActive(CompletePanel, true);
    engine::AudioListener::setVolume(0);
    progress::unlockNextLevel(keys::level, LevelSelections::CheckLevelStatus);
}

void GameManagers::Fail() {
    setActive(FailPanel, true);
    // As on the complete panel: the ended level falls silent, the panel's phrase and clicks are
    // heard (they ignore the master volume).
    engine::AudioListener::setVolume(0);
}

// --- buttons ------------------------------------------------------------------------------------------

void GameManagers::Pause() {
    // A won or lost panel is the level's end: a pause (the Esc key presses the pause button under
    // it) would stack the pause panel on it and bring the silenced level's sound back on resume.
    if (!ispause && (isShown(CompletePanel) || isShown(FailPanel))) return;
    ispause = !ispause;
    engine::Time::setTimeScale(ispause ? 0.0f : 1.0f);
    setActive(PausePanel, ispause);
    engine::AudioListener::setVolume(ispause ? 0.0f : 1.0f);
}

void GameManagers::Restart() {
    // Pause and the complete panel turn the sound off, and the level's start leaves the master
    // volume alone: without this the replayed level would be silent.
    engine::AudioListener::setVolume(1);
    world().loadScene(world().activeSceneName());
}

void GameManagers::Next() { leaveThroughLoading(kLevelSelectionScene); }

void GameManagers::mainmenu() { leaveThroughLoading(kMainMenuScene); }

void GameManagers::leaveThroughLoading(int buildIndex) {
    // The loading screen puts the time scale and the sound back to 1 itself.
    Loadingscript::leveltoload = buildIndex;
    world().loadScene(kLoadingScene);
}

void GameManagers::openOtherGame(int index) { menus::openListedPage(otherGamesUrls, index, "GameManagers"); }

// --- registration ---------------------------------------------------------------------------------------

void GameManagers::reflect(engine::TypeBuilder<GameManagers>& t) {
    t.field("CompletePanel", &GameManagers::CompletePanel).required();
    t.field("FailPanel", &GameManagers::FailPanel).required();
    t.field("PausePanel", &GameManagers::PausePanel).required();
    t.field("Player", &GameManagers::Player).required();
    t.field("Levels", &GameManagers::Levels).required();
    t.field("LevelPosition", &GameManagers::LevelPosition).required();
    t.field("PlayerBus", &GameManagers::PlayerBus).required();
    t.field("PlayerControl", &GameManagers::PlayerControl).required();
    t.field("ispause", &GameManagers::ispause);
    t.field("Compandfail", &GameManagers::Compandfail);
    t.field("otherGamesUrls", &GameManagers::otherGamesUrls);
    t.method("PlayerControlEnable", &GameManagers::PlayerControlEnable);
    t.method("Complete", &GameManagers::Complete);
    t.method("Fail", &GameManagers::Fail);
    t.method("Pause", &GameManagers::Pause);
    t.method("Restart", &GameManagers::Restart);
    t.method("Next", &GameManagers::Next);
    t.method("mainmenu", &GameManagers::mainmenu);
    t.method("openOtherGame", &GameManagers::openOtherGame);
}
