#include "menus/LoadingScript.h"

#include "engine/audio/audio_source.h"
#include "engine/core/content.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "services/AdsIntegration.h"

namespace {
constexpr float kAdAt = 5;    // s: the loading-screen ad is asked for every frame from here on
constexpr float kLeaveAt = 6; // s: the wanted scene is loaded
} // namespace

void LoadingScript::OnDestroy() {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveAdmobNative();
}

void LoadingScript::Start() {
    // The level left behind may have ended silenced (its won or lost panel).
    engine::AudioListener::setVolume(1);
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->ShowAdmobNative();
}

void LoadingScript::Update() {
    Timer += engine::Time::deltaTime(); // scaled: at time scale 0 the screen never leaves
    // Every frame, not once: the facade itself lets one request through per start.
    if (Timer >= kAdAt)
        if (AdsIntegration* ads = AdsIntegration::Instance()) ads->LoadingAds();
    // The wanted scene's data may still be on its way (a phone's first visit to the browser build):
    // the screen stays, 6 s being the least it shows, until all of it is here.
    if (Timer >= kLeaveAt && engine::Content::complete()) {
        if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveAdmobNative();
        world().loadScene(LeveltoLoad);
    }
}

void LoadingScript::reflect(engine::TypeBuilder<LoadingScript>& t) {
    t.field("Timer", &LoadingScript::Timer);
    t.staticField("LeveltoLoad", &LoadingScript::LeveltoLoad);
}
