#include "menus/Loadingscript_alt.h"

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

void Loadingscript::Start() {
    // The caller may have left a paused or muted level; the wait below runs on scaled time.
    engine::Time::setTimeScale(1);
    engine::AudioListener::setVolume(1);
    Invoke("Mainmenu", 6);
}

void Loadingscript::Mainmenu() { world().loadScene(leveltoload); }

void Loadingscript::reflect(engine::TypeBuilder<Loadingscript>& t) {
    t.method("Mainmenu", &Loadingscript::Mainmenu);
    t.staticField("leveltoload", &Loadingscript::leveltoload);
}
