#pragma once
// The finish trigger of a level that ends with a fade. Each entry of a "Player" collider: the
// screen fades out, the countdown stops, the next level of the selected mode unlocks (if this was
// the highest unlocked one), 100 coins are paid and the vehicle is held still; 2 s later
// ("FadeIn") the screen fades in on `comShip`, and 6 s after that ("comPanel") the level command
// "complete" shows the won panel.

#include "engine/anim/animator.h"
#include "engine/core/registry.h"

class LevelComplete : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;  ///< screen fade, triggers "fadeOut" and "fadeIn"
    engine::Ref<engine::GameObject> comShip; ///< shown when the screen fades in

    static constexpr int kCoins = 100;

    void OnTriggerEnter(engine::Collider& other) override;

    void FadeIn();   ///< scheduled 2 s after the finish is entered
    void comPanel(); ///< scheduled 6 s after FadeIn

    static void reflect(engine::TypeBuilder<LevelComplete>& t);
};
