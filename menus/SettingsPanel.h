#pragma once
// The settings panel of the main menus and the pause panels: music and effects volume (sliders,
// 0..100), the driving controls (steer buttons, the steering wheel or tilting the phone) and the
// graphics (shadows on or off), all kept in the store. Volumes apply as the slider moves, shadows
// at once; the control mode applies to the vehicle on the road at once and to every vehicle that
// starts later (NewCarController reads it on start). On a level's HUD the panel also shows the
// controls of the chosen mode and hides the others. Every reference is optional: a panel without
// a row leaves that setting as it is.
//
// The controls card beside it: tilt sensitivity (a slider, 50..200 %), the left-handed layout,
// the button size (100, 125, 150 %) and vibration on or off. The layout applies to the HUD's
// controls in the frame it is chosen (engine::ControlLayout), vibration at the next pulse.

#include <string_view>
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
    engine::Ref<engine::GameObject> tiltMark;                     ///< shown while tilt is chosen
    engine::Ref<engine::GameObject> shadowsOnMark;                ///< shown while shadows are drawn
    engine::Ref<engine::GameObject> shadowsOffMark;               ///< shown while they are not
    std::vector<engine::Ref<engine::GameObject>> buttonsControls; ///< HUD: the steer buttons
    std::vector<engine::Ref<engine::GameObject>> wheelControls;   ///< HUD: the steering wheel

    engine::Ref<engine::Slider> sensitivitySlider;          ///< tilt sensitivity, percent
    engine::Ref<engine::GameObject> rightHandMark;          ///< shown while the usual layout is chosen
    engine::Ref<engine::GameObject> leftHandMark;           ///< shown while the mirrored layout is chosen
    std::vector<engine::Ref<engine::GameObject>> sizeMarks; ///< 100 %, 125 %, 150 %: the chosen one shown
    engine::Ref<engine::GameObject> vibrationOnMark;
    engine::Ref<engine::GameObject> vibrationOffMark;

    static constexpr int kSizes[3] = {100, 125, 150};

    /// The stored volumes, graphics and controls into the mixer, the renderer, the input and the
    /// HUD layout (the session calls it as the store opens, every screen with a panel as it starts).
    static void applyStoredSettings();
    /// 0 buttons, 1 steering wheel, 2 tilt; -1 while the player never chose.
    static int storedControlMode();
    static bool storedShadows();
    static int storedSensitivity(); ///< 50..200
    static bool storedLeftHanded();
    static int storedButtonSize(); ///< 100, 125 or 150
    static bool storedHaptics();

    void Start() override;
    void Update() override;

    void ButtonsMode();
    void WheelMode();
    void TiltMode();
    void ShadowsOn();
    void ShadowsOff();
    void RightHanded();
    void LeftHanded();
    void ButtonSize(int percent);
    void VibrationOn();
    void VibrationOff();

    static void reflect(engine::TypeBuilder<SettingsPanel>& t);

private:
    void setMode(int mode);
    void showMode(int mode);
    void setShadows(bool on);
    void showShadows(bool on);
    void showControls();
    void setControl(std::string_view key, int value); ///< a controls card choice: stored and applied
    int music_ = 100, effects_ = 100, sensitivity_ = 100;
};
