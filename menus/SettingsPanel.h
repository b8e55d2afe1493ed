#pragma once
// The settings panel of the main menu and the pause panel: music and effects volume (sliders,
// 0..100) and the driving controls (steer buttons or the steering wheel), all kept in the store.
// Volumes apply as the slider moves; the control mode applies to the vehicle on the road at once
// and to every vehicle that starts later (NewCarController reads it on start). On a level's HUD
// the panel also shows the controls of the chosen mode and hides the others.

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/slider.h"

class SettingsPanel : public engine::Component {
public:
    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::Slider> effectsSlider;
    engine::Ref<engine::GameObject> buttonsMark;                  ///< shown while the steer buttons are chosen
    engine::Ref<engine::GameObject> wheelMark;                    ///< shown while the steering wheel is chosen
    std::vector<engine::Ref<engine::GameObject>> buttonsControls; ///< HUD: the steer buttons
    std::vector<engine::Ref<engine::GameObject>> wheelControls;   ///< HUD: the steering wheel

    /// The stored volumes into the mixer (called as any screen with a panel starts).
    static void applyStoredVolumes();
    /// 0 buttons, 1 steering wheel; -1 while the player never chose.
    static int storedControlMode();

    void Start() override;
    void Update() override;

    void ButtonsMode();
    void WheelMode();

    static void reflect(engine::TypeBuilder<SettingsPanel>& t);

private:
    void setMode(int mode);
    void showMode(int mode);
    int music_ = 100, effects_ = 100;
};
