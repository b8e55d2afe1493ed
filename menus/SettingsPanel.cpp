/*
 * Turns the settings card's sliders and buttons into stored values and applies those to audio,
 * shadows, control layout, vibration and tilt. The store is the source of truth: a change is
 * written there first, and applyStoredSettings then reads the settings back and pushes them to the
 * engine. Sliders are polled in Update, while buttons go through setMode, setShadows or
 * setControl, which also refresh the marks. Start fills the sliders from the store before the
 * first Update compares them, so opening the card does not count as a change.
 */
#include "menus/SettingsPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/fx/light.h"
#include "engine/input/input.h"
#include "engine/platform/haptics.h"
#include "engine/store/prefs.h"
#include "engine/ui/control_layout.h"
#include "shared/progress_keys.h"
#include "shared/settings.h"
#include "vehicle/NewCarController.h"

namespace {
constexpr int kFull = 100;
constexpr int kMinSensitivity = 50, kMaxSensitivity = 200;

// A key not yet written counts as full volume, and stored values outside 0 to 100 are pulled to
// the nearer end: 130 gives 100.
int storedVolume(std::string_view key) { return std::clamp(engine::Prefs::GetInt(key, kFull), 0, kFull); }

void setAll(const std::vector<engine::Ref<engine::GameObject>>& list, bool on) {
    for (const auto& ref : list)
        if (engine::GameObject* o = ref.get()) o->SetActive(on);
}

void show(const engine::Ref<engine::GameObject>& mark, bool on) {
    if (engine::GameObject* m = mark.get()) m->SetActive(on);
}

/// Tilt on or off in the input, at the stored sensitivity.
void applyTilt(int mode) {
    if (engine::Input* in = engine::Input::get()) {
        // Modes other than 2 switch tilt off, including a negative one.
        in->setTiltEnabled(mode == 2);
        // The stored percentage becomes a factor: 50 gives 0.5, 200 gives 2.0.
        in->tilt().setSensitivity(static_cast<float>(SettingsPanel::storedSensitivity()) / 100.0f);
    }
}
} // namespace

// Static and free of the card's own widgets, so it can be called without a panel in the scene. It
// takes everything from the store; a caller has to write its new value before calling, or the old
// one is applied again.
void SettingsPanel::applyStoredSettings() {
    engine::AudioListener::musicVolume = static_cast<float>(storedVolume(keys::MusicVolume)) / kFull;
    engine::AudioListener::effectsVolume = static_cast<float>(storedVolume(keys::EffectsVolume)) / kFull;
    engine::Light::shadowsAllowed = storedShadows();
    engine::ControlLayout::leftHanded = storedLeftHanded();
    engine::ControlLayout::sizePercent = storedButtonSize();
    engine::Haptics::allowed = storedHaptics();
    applyTilt(storedControlMode());
}

// Shadows are on until a 0 is stored; any other number also counts as on. Vibration follows the
// same rule.
bool SettingsPanel::storedShadows() { return engine::Prefs::GetInt(keys::Shadows, 1) != 0; }

int SettingsPanel::storedControlMode() { return settings::storedControlMode(); }

// A missing value gives 100; a stored 20 is read as 50 and a stored 300 as 200.
int SettingsPanel::storedSensitivity() {
    return std::clamp(engine::Prefs::GetInt(keys::TiltSensitivity, kFull), kMinSensitivity, kMaxSensitivity);
}

// Exactly 1 means left-handed; a missing or different value means right-handed.
bool SettingsPanel::storedLeftHanded() { return engine::Prefs::GetInt(keys::LeftHanded, 0) == 1; }

// Accepts a stored size just when it equals an entry of kSizes, with no rounding to the nearest,
// and otherwise falls back to the first entry.
int SettingsPanel::storedButtonSize() {
    const int v = engine::Prefs::GetInt(keys::ButtonSize, kSizes[0]);
    for (int s : kSizes)
        if (v == s) return s;
    return kSizes[0]; // a value the card never writes
}

bool SettingsPanel::storedHaptics() { return engine::Prefs::GetInt(keys::Haptics, 1) != 0; }

void SettingsPanel::Start() {
    music_ = storedVolume(keys::MusicVolume);
    effects_ = storedVolume(keys::EffectsVolume);
    sensitivity_ = storedSensitivity();
    // music_, effects_ and sensitivity_ hold the values last stored or read, and Update compares
    // against them. Setting the slider without notification keeps its change callback from firing
    // for a value the player did not pick.
    if (engine::Slider* s = musicSlider.get()) s->setValueWithoutNotify(static_cast<float>(music_));
    if (engine::Slider* s = effectsSlider.get()) s->setValueWithoutNotify(static_cast<float>(effects_));
    if (engine::Slider* s = sensitivitySlider.get()) s->setValueWithoutNotify(static_cast<float>(sensitivity_));
    applyStoredSettings();
    // A negative stored mode is shown as buttons. Start uses showMode rather than setMode, so the
    // store and the car's controller are left untouched here.
    showMode(std::max(0, storedControlMode()));
    showShadows(storedShadows());
    showControls();
}

void SettingsPanel::Update() {
    // The sliders are read each frame, so a drag is heard (and felt) as it happens.
    auto follow = [](const engine::Ref<engine::Slider>& ref, int& shown, std::string_view key, int lo, int hi) {
        const engine::Slider* s = ref.get();
        if (!s) return false;
        // Rounded to a whole percent before comparing: 62.6 becomes 63, and movement within the
        // same percent is no change.
        const int v = std::clamp(static_cast<int>(std::lround(s->value())), lo, hi);
        // Keeps the store from being written every frame while a slider rests.
        if (v == shown) return false;
        shown = v;
        engine::Prefs::SetInt(key, v);
        return true;
    };
    // Three separate calls before the test: chained directly with ||, a change in the first slider
    // would skip reading the others in that frame.
    const bool a = follow(musicSlider, music_, keys::MusicVolume, 0, kFull);
    const bool b = follow(effectsSlider, effects_, keys::EffectsVolume, 0, kFull);
    const bool c = follow(sensitivitySlider, sensitivity_, keys::TiltSensitivity, kMinSensitivity, kMaxSensitivity);
    if (a || b || c) applyStoredSettings();
}

void SettingsPanel::ButtonsMode() { setMode(0); }
void SettingsPanel::WheelMode() { setMode(1); }
void SettingsPanel::TiltMode() { setMode(2); }

void SettingsPanel::ShadowsOn() { setShadows(true); }
void SettingsPanel::ShadowsOff() { setShadows(false); }

void SettingsPanel::RightHanded() { setControl(keys::LeftHanded, 0); }
void SettingsPanel::LeftHanded() { setControl(keys::LeftHanded, 1); }
void SettingsPanel::VibrationOn() { setControl(keys::Haptics, 1); }
void SettingsPanel::VibrationOff() { setControl(keys::Haptics, 0); }

// A percentage that is not in kSizes is ignored, so nothing is stored or redrawn for it.
void SettingsPanel::ButtonSize(int percent) {
    if (std::find(std::begin(kSizes), std::end(kSizes), percent) != std::end(kSizes))
        setControl(keys::ButtonSize, percent); // no other size is offered
}

// The write comes first because both calls after it read the value back from the store.
void SettingsPanel::setControl(std::string_view key, int value) {
    engine::Prefs::SetInt(key, value);
    applyStoredSettings(); // the layout and the vibration follow from the next frame
    showControls();
}

// Sets the one engine flag directly instead of reapplying all settings, since nothing else depends
// on it here.
void SettingsPanel::setShadows(bool on) {
    engine::Prefs::SetInt(keys::Shadows, on ? 1 : 0);
    engine::Light::shadowsAllowed = on;
    showShadows(on);
}

void SettingsPanel::showShadows(bool on) {
    show(shadowsOnMark, on);
    show(shadowsOffMark, !on);
}

// Draws the hand, size and vibration marks from the stored values, not from the button pressed, so
// the marks show what a later start would restore.
void SettingsPanel::showControls() {
    const bool left = storedLeftHanded();
    show(rightHandMark, !left);
    show(leftHandMark, left);
    const int size = storedButtonSize();
    // The test i < 3 comes before kSizes[i] is read, so marks past the third are switched off
    // without indexing beyond the sizes used.
    for (size_t i = 0; i < sizeMarks.size(); ++i)
        if (engine::GameObject* m = sizeMarks[i].get()) m->SetActive(i < 3 && kSizes[i] == size);
    const bool vibrate = storedHaptics();
    show(vibrationOnMark, vibrate);
    show(vibrationOffMark, !vibrate);
}

// Stores the mode, then applies it to the car, the tilt input and the card in turn. Modes are 0
// buttons, 1 wheel and 2 tilt.
void SettingsPanel::setMode(int mode) {
    engine::Prefs::SetInt(keys::ControlMode, mode);
    // Without an object tagged "Player", or one without a NewCarController, this step is skipped
    // and the choice still reaches the store.
    if (engine::GameObject* player = world().findWithTag("Player"))
        if (auto* car = player->GetComponent<NewCarController>())
            car->thisController = mode == 2   ? NewCarController::ControllerType::tilt
                                  : mode == 1 ? NewCarController::ControllerType::steering
                                              : NewCarController::ControllerType::buttons;
    applyTilt(mode);
    // Chosen now: the way the phone is held now is straight ahead.
    if (mode == 2)
        if (engine::Input* in = engine::Input::get()) in->tilt().calibrate();
    showMode(mode);
}

void SettingsPanel::showMode(int mode) {
    show(buttonsMark, mode == 0);
    show(wheelMark, mode == 1);
    show(tiltMark, mode == 2);
    // With tilt the steer buttons and the wheel go; GAS and BRAKE stay.
    setAll(buttonsControls, mode == 0);
    // Runs after the buttons list, so an object placed in both lists ends up following the wheel
    // mode.
    setAll(wheelControls, mode == 1);
}

// No field is marked required, so a scene may leave out sliders, marks or lists; the methods above
// check each reference before using it.
void SettingsPanel::reflect(engine::TypeBuilder<SettingsPanel>& t) {
    t.field("musicSlider", &SettingsPanel::musicSlider);
    t.field("effectsSlider", &SettingsPanel::effectsSlider);
    t.field("buttonsMark", &SettingsPanel::buttonsMark);
    t.field("wheelMark", &SettingsPanel::wheelMark);
    t.field("tiltMark", &SettingsPanel::tiltMark);
    t.field("shadowsOnMark", &SettingsPanel::shadowsOnMark);
    t.field("shadowsOffMark", &SettingsPanel::shadowsOffMark);
    t.field("buttonsControls", &SettingsPanel::buttonsControls);
    t.field("wheelControls", &SettingsPanel::wheelControls);
    t.field("sensitivitySlider", &SettingsPanel::sensitivitySlider);
    t.field("rightHandMark", &SettingsPanel::rightHandMark);
    t.field("leftHandMark", &SettingsPanel::leftHandMark);
    t.field("sizeMarks", &SettingsPanel::sizeMarks);
    t.field("vibrationOnMark", &SettingsPanel::vibrationOnMark);
    t.field("vibrationOffMark", &SettingsPanel::vibrationOffMark);
    t.method("ButtonsMode", &SettingsPanel::ButtonsMode);
    t.method("WheelMode", &SettingsPanel::WheelMode);
    t.method("TiltMode", &SettingsPanel::TiltMode);
    t.method("ShadowsOn", &SettingsPanel::ShadowsOn);
    t.method("ShadowsOff", &SettingsPanel::ShadowsOff);
    t.method("RightHanded", &SettingsPanel::RightHanded);
    t.method("LeftHanded", &SettingsPanel::LeftHanded);
    t.method("ButtonSize", &SettingsPanel::ButtonSize);
    t.method("VibrationOn", &SettingsPanel::VibrationOn);
    t.method("VibrationOff", &SettingsPanel::VibrationOff);
}
