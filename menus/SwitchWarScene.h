#pragma once
// Ends the story scene: 12 s (scaled) after load it starts the fade-out ("fadeOut" on the fade
// animator); the fade-out's closing animation event calls SwitchScene, which loads build index 5
// directly. The animation event reaches the components of the animator's own object, so this
// component sits beside the animator.
//
// A tap anywhere skips the rest of the wait: it starts the same fade-out at once, provided the
// typewriter `story` (when set) has shown its first line and no full-screen ad holds the taps.
// Only the first such tap counts; the timed fade is then cancelled.

#include "engine/anim/animator.h"
#include "engine/core/registry.h"
#include "menus/TextScript.h"

class SwitchWarScene : public engine::Component {
public:
    engine::Ref<engine::Animator> animator; ///< the screen fade, with the trigger "fadeOut"
    engine::Ref<TextScript> story;          ///< optional: a tap skips only once its first line shows

    static constexpr int kStoryScene = 6; ///< build index of the story in both flows
    static inline bool storyTold = false; ///< the story has been shown in this run of the game

    /// The scene a main menu's Play opens through the loading screen: the story, the first time
    /// in a run (it hands over to build index 5, which holds the same screen as `nextScreen`),
    /// afterwards `nextScreen` itself.
    static int screenAfterPlay(int nextScreen);

    void Awake() override;
    void Update() override; ///< the tap that skips

    bool skipped() const { return skipped_; }

    void fadeToLevel(); ///< scheduled 12 s after load
    void SwitchScene(); ///< called by the event at the end of the fade-out

    static void reflect(engine::TypeBuilder<SwitchWarScene>& t);

private:
    bool skipped_ = false;
};
