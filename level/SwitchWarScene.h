#pragma once
// Ends the story scene: 12 s (scaled) after load it starts the fade-out ("fadeOut" on the fade
// animator); the fade-out's closing animation event calls SwitchScene, which loads build index 5
// directly. The animation event reaches the components of the animator's own object, so this
// component sits beside the animator.

#include "engine/anim/animator.h"
#include "engine/core/registry.h"

class SwitchWarScene : public engine::Component {
public:
    engine::Ref<engine::Animator> animator; ///< the screen fade, with the trigger "fadeOut"

    void Awake() override;

    void fadeToLevel(); ///< scheduled 12 s after load
    void SwitchScene(); ///< called by the event at the end of the fade-out

    static void reflect(engine::TypeBuilder<SwitchWarScene>& t);
};
