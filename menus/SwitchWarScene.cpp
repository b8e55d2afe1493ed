/*
 * Hands the story scene over to the next one. Awake schedules the fade and Update can bring it
 * forward on a tap; both paths meet in fadeToLevel, which only sets the animator's trigger, so the
 * load itself waits for SwitchScene. Separately, the static screenAfterPlay uses storyTold, which
 * outlives the scene object, to choose the scene for Play.
 */
#include "menus/SwitchWarScene.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/overlays.h"

namespace {
constexpr float kFadeAfter = 12; // s after load
constexpr int kNextScene = 5;
} // namespace

int SwitchWarScene::screenAfterPlay(int nextScreen) {
    if (storyTold) return nextScreen;
    // Set when the story is chosen, not when it ends, so a second call returns nextScreen even if
    // the story was left early.
    storyTold = true;
    return kStoryScene;
}

void SwitchWarScene::Awake() { Invoke("fadeToLevel", kFadeAfter); }

void SwitchWarScene::Update() {
    if (skipped_) return;
    if (story && !story->firstLineShown()) return;
    const engine::Input* input = engine::Input::get();
    if (!input) return;
    if (const engine::PlatformOverlays* overlays = engine::PlatformOverlays::get())
        if (overlays->blocksInput()) return;
    bool tapped = false;
    for (const engine::Input::Pointer& p : input->pointers()) tapped = tapped || (p.inUse && p.pressed);
    if (!tapped) return;
    skipped_ = true;
    // Otherwise the timer could set the trigger a second time while the fade is running.
    CancelInvoke("fadeToLevel");
    fadeToLevel();
}

void SwitchWarScene::fadeToLevel() {
    if (engine::Animator* a = animator.get()) a->SetTrigger("fadeOut");
}

void SwitchWarScene::SwitchScene() { world().loadScene(kNextScene); }

void SwitchWarScene::reflect(engine::TypeBuilder<SwitchWarScene>& t) {
    t.field("animator", &SwitchWarScene::animator).required();
    t.field("story", &SwitchWarScene::story);
    t.method("fadeToLevel", &SwitchWarScene::fadeToLevel);
    t.method("SwitchScene", &SwitchWarScene::SwitchScene);
    t.staticField("storyTold", &SwitchWarScene::storyTold);
}
