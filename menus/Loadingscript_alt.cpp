#include "menus/Loadingscript_alt.h"

#include "engine/audio/audio_source.h"
#include "engine/core/content.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

void Loadingscript::Start() {
    // The caller may have left a paused or muted level; the wait below runs on scaled time.
    engine::Time::setTimeScale(1);
    engine::AudioListener::setVolume(1);
    Invoke("Mainmenu", 6);
}

void Loadingscript::Mainmenu() {
    waitingForData_ = !engine::Content::complete();
    if (!waitingForData_) world().loadScene(leveltoload);
}

void Loadingscript::Update() {
    if (waitingForData_ && engine::Content::complete()) {
        waitingForData_ = false;
        world().loadScene(leveltoload);
    }
}

void Loadingscript::reflect(engine::TypeBuilder<Loadingscript>& t) {
    t.method("Mainmenu", &Loadingscript::Mainmenu);
    t.staticField("leveltoload", &Loadingscript::leveltoload);
}
