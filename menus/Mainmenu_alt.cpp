/*
 * Restores time, volume and the stored sound choice when the menu opens, then reacts to its
 * buttons. The sound state lives in three places that have to agree: soundtoggle, the global
 * AudioListener::pause and the two stored flags; restoreSound brings the first two in line with
 * the store, and soundonandoff changes all three together. The settings, quit and privacy panels
 * each take turns with the main panel. PlayButton sets the destination in Loadingscript and then
 * loads the loading screen, which reads it 6 s later or more.
 */
#include "menus/Mainmenu_alt.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/store/prefs.h"
#include "menus/Loadingscript_alt.h"
#include "menus/SwitchWarScene.h"
#include "menus/page_links.h"
#include "shared/progress_keys.h"

namespace {
constexpr int kGarage = 2; // opened by the loading screen after PlayButton
constexpr int kModeCheck = 3;

void setActive(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (engine::GameObject* o = ref.get()) o->SetActive(on);
}
} // namespace

void Mainmenu::Start() {
    engine::Time::setTimeScale(1);
    engine::AudioListener::setVolume(1);
    // Written at every start of this menu, replacing whatever value was stored before.
    engine::Prefs::SetInt(keys::ModeCheck, kModeCheck);
    restoreSound();
    // Sets all four panels, whatever the scene had active, so the menu opens on the main one
    // alone.
    setActive(Mainpnel, true);
    setActive(Settingpanel, false);
    setActive(Exitpanel, false);
    setActive(Privacypanel, false);
}

// MusicOn is tested first, so it wins if both flags are 1. The store is read here but not written.
void Mainmenu::restoreSound() {
    if (engine::Prefs::GetInt(keys::MusicOn, 0) == 1) {
        engine::AudioListener::pause = false;
        setActive(soundon, false);
        setActive(soundof, true);
        return;
    }
    if (engine::Prefs::GetInt(keys::MusicOf, 0) == 1) {
        engine::AudioListener::pause = true;
        setActive(soundon, true);
        setActive(soundof, false);
        // A flip, not an assignment: it counts on soundtoggle still having its default true. That
        // gives false, matching the paused sound, so the next press of the sound button flips it
        // to true and unpauses.
        soundtoggle = !soundtoggle;
    }
    // Neither flag (a new player): the sound state is left as it is.
}

// Flips first, then acts on the new value. Starting with sound on, a press makes soundtoggle
// false, pauses the listener and stores MusicOf 1 and MusicOn 0; the next press reverses all of
// it.
void Mainmenu::soundonandoff() {
    soundtoggle = !soundtoggle;
    if (soundtoggle) {
        setActive(soundon, false);
        setActive(soundof, true);
        engine::AudioListener::pause = false;
        engine::Prefs::SetInt(keys::MusicOn, 1);
        engine::Prefs::SetInt(keys::MusicOf, 0);
        engine::Debug::Log("falseee");
    } else {
        setActive(soundof, false);
        setActive(soundon, true);
        engine::AudioListener::pause = true;
        engine::Prefs::SetInt(keys::MusicOf, 1);
        engine::Prefs::SetInt(keys::MusicOn, 0);
        engine::Debug::Log("trueee");
    }
}

void Mainmenu::PlayButton() {
    Loadingscript::leveltoload = SwitchWarScene::screenAfterPlay(kGarage);
    world().loadScene("Loading");
}

// Opening a panel hides the main one and the matching back or no button swaps them again, so both
// methods of a pair have to name the same two panels.
void Mainmenu::Settingbtnfn() {
    setActive(Settingpanel, true);
    setActive(Mainpnel, false);
}

void Mainmenu::Settingbackbtn() {
    setActive(Settingpanel, false);
    setActive(Mainpnel, true);
}

void Mainmenu::Exitbtnfn() {
    setActive(Mainpnel, false);
    setActive(Exitpanel, true);
}

void Mainmenu::NoExitbtnfn() {
    setActive(Mainpnel, true);
    setActive(Exitpanel, false);
}

void Mainmenu::exitYes() { engine::Platform::quit(); }

void Mainmenu::PrivacyBtnFn() {
    setActive(Privacypanel, true);
    setActive(Mainpnel, false);
}

void Mainmenu::PrivacyNoBtnFn() {
    setActive(Privacypanel, false);
    setActive(Mainpnel, true);
}

void Mainmenu::PrivacyPolicy() { menus::openPage(privacyPolicyUrl); }
void Mainmenu::Rateuss() { menus::openPage(rateUsUrl); }
void Mainmenu::Moregamess() { menus::openPage(moreGamesUrl); }
void Mainmenu::openOtherGame(int index) { menus::openListedPage(otherGamesUrls, index, "Mainmenu"); }

void Mainmenu::reflect(engine::TypeBuilder<Mainmenu>& t) {
    t.field("Mainpnel", &Mainmenu::Mainpnel).required();
    t.field("Settingpanel", &Mainmenu::Settingpanel).required();
    t.field("Exitpanel", &Mainmenu::Exitpanel).required();
    t.field("Privacypanel", &Mainmenu::Privacypanel).required();
    t.field("soundon", &Mainmenu::soundon).required();
    t.field("soundof", &Mainmenu::soundof).required();
    t.field("soundtoggle", &Mainmenu::soundtoggle);
    t.field("privacyPolicyUrl", &Mainmenu::privacyPolicyUrl);
    t.field("rateUsUrl", &Mainmenu::rateUsUrl);
    t.field("moreGamesUrl", &Mainmenu::moreGamesUrl);
    t.field("otherGamesUrls", &Mainmenu::otherGamesUrls);
    t.method("PlayButton", &Mainmenu::PlayButton);
    t.method("soundonandoff", &Mainmenu::soundonandoff);
    t.method("Settingbtnfn", &Mainmenu::Settingbtnfn);
    t.method("Settingbackbtn", &Mainmenu::Settingbackbtn);
    t.method("Exitbtnfn", &Mainmenu::Exitbtnfn);
    t.method("NoExitbtnfn", &Mainmenu::NoExitbtnfn);
    t.method("exitYes", &Mainmenu::exitYes);
    t.method("PrivacyBtnFn", &Mainmenu::PrivacyBtnFn);
    t.method("PrivacyNoBtnFn", &Mainmenu::PrivacyNoBtnFn);
    t.method("PrivacyPolicy", &Mainmenu::PrivacyPolicy);
    t.method("Rateuss", &Mainmenu::Rateuss);
    t.method("Moregamess", &Mainmenu::Moregamess);
    t.method("openOtherGame", &Mainmenu::openOtherGame);
}
