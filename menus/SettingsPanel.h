#pragma once
// The settings panel of the main menus and the pause panels: music and effects volume (sliders,
// 0..100), the driving controls (steer buttons or the steering wheel) and the graphics (shadows
// on or off), all kept in the store. Volumes apply as the slider moves, shadows at once; the
// control mode applies to the vehicle on the road at once and to every vehicle that starts later
// (NewCarController reads it on start). On a level's HUD the panel also shows the controls of
// the chosen mode and hides the others. Every reference is optional: a panel without a row
// leaves that setting as it is.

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
    engine::Ref<engine::GameObject> shadowsOnMark;                ///< shown while shadows are drawn
    engine::Ref<engine::GameObject> shadowsOffMark;               ///< shown while they are not
    std::vector<engine::Ref<engine::GameObject>> buttonsControls; ///< HUD: the steer buttons
    std::vector<engine::Ref<engine::GameObject>> wheelControls;   ///< HUD: the steering wheel

    /// The stored volumes and graphics into the mixer and the renderer (the session calls it as
    /// the store opens, every screen with a panel as it starts).
    static void applyStoredSettings();
    /// 0 buttons, 1 steering wheel; -1 while the player never chose.
    static int storedControlMode();
    static bool storedShadows();

    void Start() override;
    void Update() override;

    void ButtonsMode();
    void WheelMode();
    void ShadowsOn();
    void ShadowsOff();

    static void reflect(engine::TypeBuilder<SettingsPanel>& t);

private:
    void setMode(int mode);
    void showMode(int mode);
    void setShadows(bool on);
    void showShadows(bool on);
    int music_ = 100, effects_ = 100;
};
