#include "menus/SettingsPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/fx/light.h"
#include "engine/store/prefs.h"
#include "shared/progress_keys.h"
#include "shared/settings.h"
#include "vehicle/NewCarController.h"

namespace {
constexpr int kFull = 100;

int storedVolume(std::string_view key) { return std::clamp(engine::Prefs::GetInt(key, kFull), 0, kFull); }

void setAll(const std::vector<engine::Ref<engine::GameObject>>& list, bool on) {
    for (const auto& ref : list)
        if (engine::GameObject* o = ref.get()) o->SetActive(on);
}
} // namespace

void SettingsPanel::applyStoredSettings() {
    engine::AudioListener::musicVolume = static_cast<float>(storedVolume(keys::MusicVolume)) / kFull;
    engine::AudioListener::effectsVolume = static_cast<float>(storedVolume(keys::EffectsVolume)) / kFull;
    engine::Light::shadowsAllowed = storedShadows();
}

bool SettingsPanel::storedShadows() { return engine::Prefs::GetInt(keys::Shadows, 1) != 0; }

int SettingsPanel::storedControlMode() { return settings::storedControlMode(); }

void SettingsPanel::Start() {
    music_ = storedVolume(keys::MusicVolume);
    effects_ = storedVolume(keys::EffectsVolume);
    if (engine::Slider* s = musicSlider.get()) s->setValueWithoutNotify(static_cast<float>(music_));
    if (engine::Slider* s = effectsSlider.get()) s->setValueWithoutNotify(static_cast<float>(effects_));
    applyStoredSettings();
    showMode(std::max(0, storedControlMode()));
    showShadows(storedShadows());
}

void SettingsPanel::Update() {
    // The sliders are read each frame, so a drag is heard as it happens.
    auto follow = [](const engine::Ref<engine::Slider>& ref, int& shown, std::string_view key) {
        const engine::Slider* s = ref.get();
        if (!s) return false;
        const int v = std::clamp(static_cast<int>(std::lround(s->value())), 0, kFull);
        if (v == shown) return false;
        shown = v;
        engine::Prefs::SetInt(key, v);
        return true;
    };
    const bool a = follow(musicSlider, music_, keys::MusicVolume);
    const bool b = follow(effectsSlider, effects_, keys::EffectsVolume);
    if (a || b) applyStoredSettings();
}

void SettingsPanel::ButtonsMode() { setMode(0); }
void SettingsPanel::WheelMode() { setMode(1); }

void SettingsPanel::ShadowsOn() { setShadows(true); }
void SettingsPanel::ShadowsOff() { setShadows(false); }

void SettingsPanel::setShadows(bool on) {
    engine::Prefs::SetInt(keys::Shadows, on ? 1 : 0);
    engine::Light::shadowsAllowed = on;
    showShadows(on);
}

void SettingsPanel::showShadows(bool on) {
    if (engine::GameObject* m = shadowsOnMark.get()) m->SetActive(on);
    if (engine::GameObject* m = shadowsOffMark.get()) m->SetActive(!on);
}

void SettingsPanel::setMode(int mode) {
    engine::Prefs::SetInt(keys::ControlMode, mode);
    if (engine::GameObject* player = world().findWithTag("Player"))
        if (auto* car = player->GetComponent<NewCarController>())
            car->thisController =
                mode == 1 ? NewCarController::ControllerType::steering : NewCarController::ControllerType::buttons;
    showMode(mode);
}

void SettingsPanel::showMode(int mode) {
    if (engine::GameObject* m = buttonsMark.get()) m->SetActive(mode == 0);
    if (engine::GameObject* m = wheelMark.get()) m->SetActive(mode == 1);
    setAll(buttonsControls, mode == 0);
    setAll(wheelControls, mode == 1);
}

void SettingsPanel::reflect(engine::TypeBuilder<SettingsPanel>& t) {
    t.field("musicSlider", &SettingsPanel::musicSlider);
    t.field("effectsSlider", &SettingsPanel::effectsSlider);
    t.field("buttonsMark", &SettingsPanel::buttonsMark);
    t.field("wheelMark", &SettingsPanel::wheelMark);
    t.field("shadowsOnMark", &SettingsPanel::shadowsOnMark);
    t.field("shadowsOffMark", &SettingsPanel::shadowsOffMark);
    t.field("buttonsControls", &SettingsPanel::buttonsControls);
    t.field("wheelControls", &SettingsPanel::wheelControls);
    t.method("ButtonsMode", &SettingsPanel::ButtonsMode);
    t.method("WheelMode", &SettingsPanel::WheelMode);
    t.method("ShadowsOn", &SettingsPanel::ShadowsOn);
    t.method("ShadowsOff", &SettingsPanel::ShadowsOff);
}
