#include "level/GameManager.h"

#include <algorithm>

#include <array>
#include <charconv>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/store/prefs.h"
#include "level/LostPanelCause.h"
#include "level/WonPanelReward.h"
#include "menus/LevelSelection.h"
#include "menus/LoadingScript.h"
#include "menus/ModeSelection.h"
#include "services/AdsIntegration.h"
#include "shared/progress_keys.h"

namespace {

constexpr int kLevelCount = 5;
/// Countdown of level L at element L-1, in seconds.
constexpr std::array<float, kLevelCount> kCountdown{400, 550, 600, 750, 800};

constexpr int kLoadingScene = 0;
constexpr int kMainMenuScene = 1;
constexpr int kLevelSelectionScene = 3;

/// Writes `v` as a plain decimal integer (no leading zeros, no sign for zero) at `out`.
char* writeWhole(char* out, char* end, float v) {
    // A countdown is a few hundred seconds; the clamp keeps a broken scene value out of UB.
    auto whole = static_cast<long long>(std::clamp(v, -1e15f, 1e15f));
    auto [ptr, ec] = std::to_chars(out, end, whole);
    return ec == std::errc{} ? ptr : out;
}

/// minutes ":" seconds of a remainder, each floored, the seconds as two digits like any clock:
/// 125.7 reads "2:05", 9.5 reads "0:09". The last frame's step overshoots 0 by a fraction of a
/// frame; the clock stops at "0:00" rather than show that as "-1:-1". Short enough to stay in the
/// string's own buffer: updating the text every frame allocates nothing.
void showCountdown(engine::Text& text, float remainder) {
    remainder = std::max(remainder, 0.0f);
    std::array<char, 48> buf{};
    char* end = buf.data() + buf.size();
    char* p = writeWhole(buf.data(), end, std::floor(remainder / 60.0f));
    if (p < end) *p++ = ':';
    const float seconds = std::floor(std::fmod(remainder, 60.0f));
    if (seconds >= 0 && seconds < 10 && p < end) *p++ = '0';
    p = writeWhole(p, end, seconds);
    text.text.assign(buf.data(), p);
}

engine::GameObject* element(const std::vector<engine::Ref<engine::GameObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

void setActive(engine::GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

void setActive(const engine::Ref<engine::GameObject>& obj, bool on) { setActive(obj.get(), on); }

} // namespace

// --- lifecycle ------------------------------------------------------------------------------------

void GameManager::Awake() {
    LostPanelCause::cause = 0;           // a new run of the level: no loss yet
    engine::AudioListener::setVolume(1); // ... and its sound on, whatever ended the last run
    WonPanelReward::coins = 0;           // ... and nothing paid for a win
    triggerCounter = 0;
    dropTriggerCounter = 0;
    doctorsTriggerCounter = 0;
    items = engine::Prefs::GetInt(keys::vehicles, 0);
    // The boarding camera is active at load so the mission stops can find it by tag first.
    Invoke("playerControllerOn", 0.03f);
    Invoke("camOff", 0.05f);
}

void GameManager::Start() {
    Instance = this;
    const int level = LevelSelection::Levels;
    showLevelContent(level);
    showModeContent(level);
    sceneIndex = world().activeSceneIndex();
    activateChosenVehicle();
    Invoke("startInsFalse", 5);
    tOnce = true;
    if (level >= 1 && level <= kLevelCount) {
        timer = kCountdown[static_cast<size_t>(level - 1)];
        startTimer = true;
        countdownStarted_ = true;
        placeVehicle(level);
        if (level == 1) setActive(startIns, true);
    }
    // Any other level number starts no countdown and moves nothing; timer and startTimer keep
    // the values they had.
}

void GameManager::Update() {
    if (!startTimer) return;
    if (timer > 0) {
        // Subtract first: the frame that reaches 0 still shows the new remainder before "fail".
        timer -= engine::Time::deltaTime();
        if (engine::Text* text = timerText.get()) showCountdown(*text, timer);
    }
    if (timer <= 0 && tOnce) {
        LostPanelCause::record(LossCause::TimeUp);
        clickCall("fail");
        tOnce = false;
    }
}

// --- start steps ------------------------------------------------------------------------------------

void GameManager::showLevelContent(int level) {
    engine::GameObject* root = Levels.get();
    if (!root) return;
    engine::Transform* content = root->transform().GetChild(level - 1);
    if (!content) {
        // The mode buttons can enter a level before any level was chosen (Levels is then 0).
        engine::Debug::LogError("GameManager: no content for level " + std::to_string(level) +
                                " (LevelSelection.Levels) under '" + root->name() + "', which holds " +
                                std::to_string(root->transform().childCount()) + " levels; none is shown");
        return;
    }
    content->gameObject().SetActive(true);
}

void GameManager::showModeContent(int level) {
    // Before any component of the level starts: the guide arrow looks up the active "checkpoint"
    // (the hospital's, or the finish's in check mode) on its own start.
    const bool check = ModeSelection::checkSelect;
    setActive(element(checkModeContent, level - 1), check);
    if (check) setActive(element(dropOffContent, level - 1), false);
}

void GameManager::activateChosenVehicle() {
    // Two reads on purpose: a value other than 0 or 1 activates neither vehicle.
    if (engine::Prefs::GetInt(keys::vehicles, 0) == 0) {
        setActive(element(vehicles, 0), true);
        setActive(element(vehicles, 1), false);
    }
    if (engine::Prefs::GetInt(keys::vehicles, 0) == 1) {
        setActive(element(vehicles, 1), true);
        setActive(element(vehicles, 0), false);
    }
}

void GameManager::placeVehicle(int level) {
    engine::GameObject* vehicle = element(vehicles, items);
    if (!vehicle) {
        engine::Debug::LogError("GameManager: the stored vehicle " + std::to_string(items) + " is not in 'vehicles' (" +
                                std::to_string(vehicles.size()) + " entries); no vehicle is placed");
        return;
    }
    engine::GameObject* start = element(busTransforms, level - 1);
    if (!start) {
        engine::Debug::LogError("GameManager: level " + std::to_string(level) +
                                " has no start point in 'busTransforms' (" + std::to_string(busTransforms.size()) +
                                " entries); no vehicle is placed");
        return;
    }
    vehicle->transform().setPosition(start->transform().position());
    vehicle->transform().setRotation(start->transform().rotation());
}

// --- scheduled calls ----------------------------------------------------------------------------------

void GameManager::playerControllerOn() {
    setActive(playerController, true);
    cam = world().findWithTag("cam1");
    // The scene must hold one active "cam1" at load; without it there is nothing to switch off.
    if (!cam)
        engine::Debug::LogError("GameManager: no active object tagged \"cam1\" 0.03 s after load; "
                                "the boarding camera is not switched off");
}

void GameManager::camOff() { setActive(cam, false); }

void GameManager::startInsFalse() { setActive(startIns, false); }

// --- level commands -----------------------------------------------------------------------------------

void GameManager::clickCall(const std::string& call) {
    AdsIntegration* ads = AdsIntegration::Instance();
    if (call == "pause") {
        engine::Time::setTimeScale(0);
        setActive(p_Paused, true);
        if (ads) ads->PausePanelAds();
    } else if (call == "resume") {
        if (ads) ads->RemoveAdmobNative();
        engine::Time::setTimeScale(1);
        setActive(p_Paused, false);
    } else if (call == "fail") {
        engine::Time::setTimeScale(0);
        silenceTheLevel();
        setActive(p_Failed, true);
        setActive(pauseButton, false);
        if (ads) ads->FailPanelAds();
    } else if (call == "complete") {
        silenceTheLevel();
        setActive(p_Completed, true);
        setActive(pauseButton, false);
        if (ads) ads->CompletePanelAds();
    } else if (call == "restart") {
        leaveThroughLoading(sceneIndex);
    } else if (call == "next") {
        leaveThroughLoading(kLevelSelectionScene);
    } else if (call == "home") {
        leaveThroughLoading(kMainMenuScene);
    }
}

void GameManager::silenceTheLevel() {
    // The level is over: its engines, drones, sirens and traffic fall silent with the master
    // volume. The panel's own phrase and the canvas's clicks ignore it and are heard; the next
    // screen (the loading screen, a new run of the level) turns the sound back on.
    engine::AudioListener::setVolume(0);
}

void GameManager::leaveThroughLoading(int buildIndex) {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveAdmobNative();
    // The loading screen counts scaled time: at scale 0 it would never leave.
    engine::Time::setTimeScale(1);
    LoadingScript::LeveltoLoad = buildIndex;
    world().loadScene(kLoadingScene);
}

// --- registration ---------------------------------------------------------------------------------------

void GameManager::reflect(engine::TypeBuilder<GameManager>& t) {
    t.field("playerController", &GameManager::playerController).required();
    t.field("cam", &GameManager::cam);
    t.field("p_Paused", &GameManager::p_Paused).required();
    t.field("p_Completed", &GameManager::p_Completed).required();
    t.field("p_Failed", &GameManager::p_Failed).required();
    t.field("pauseButton", &GameManager::pauseButton);
    t.field("vehicles", &GameManager::vehicles).required();
    t.field("items", &GameManager::items);
    t.field("sceneIndex", &GameManager::sceneIndex);
    t.field("timer", &GameManager::timer);
    t.field("tOnce", &GameManager::tOnce);
    t.field("timerText", &GameManager::timerText).required();
    t.field("busTransforms", &GameManager::busTransforms).required();
    t.field("Levels", &GameManager::Levels).required();
    t.field("startIns", &GameManager::startIns).required();
    t.field("flyIns", &GameManager::flyIns).required();
    t.field("busIns", &GameManager::busIns).required();
    t.field("checkModeContent", &GameManager::checkModeContent);
    t.field("dropOffContent", &GameManager::dropOffContent);
    t.method("clickCall", &GameManager::clickCall);
    t.method("playerControllerOn", &GameManager::playerControllerOn);
    t.method("camOff", &GameManager::camOff);
    t.method("startInsFalse", &GameManager::startInsFalse);
    t.staticField("Instance", &GameManager::Instance);
    t.staticField("triggerCounter", &GameManager::triggerCounter);
    t.staticField("dropTriggerCounter", &GameManager::dropTriggerCounter);
    t.staticField("doctorsTriggerCounter", &GameManager::doctorsTriggerCounter);
    t.staticField("startTimer", &GameManager::startTimer);
}
