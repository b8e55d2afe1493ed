/*
 * Passes through a one-time story scene: a timer set on waking starts the fade, and the fade's end
 * loads the next scene.
 */
#include "level/SwitchWarScene.h"

#include "engine/core/world.h"

namespace {
constexpr float kFadeAfter = 12; // s after load
constexpr int kNextScene = 5;
} // namespace

// The first call diverts to the story and remembers it; once storyTold is set, nextScreen passes
// through unchanged.
int SwitchWarScene::screenAfterPlay(int nextScreen) {
    if (storyTold) return nextScreen;
    storyTold = true;
    return kStoryScene;
}

void SwitchWarScene::Awake() { Invoke("fadeToLevel", kFadeAfter); }

void SwitchWarScene::fadeToLevel() {
    // Without an animator there is no fade, so no closing event leads on to SwitchScene.
    if (engine::Animator* a = animator.get()) a->SetTrigger("fadeOut");
}

void SwitchWarScene::SwitchScene() { world().loadScene(kNextScene); }

void SwitchWarScene::reflect(engine::TypeBuilder<SwitchWarScene>& t) {
    t.field("animator", &SwitchWarScene::animator).required();
    t.method("fadeToLevel", &SwitchWarScene::fadeToLevel);
    t.method("SwitchScene", &SwitchWarScene::SwitchScene);
    t.staticField("storyTold", &SwitchWarScene::storyTold);
}
