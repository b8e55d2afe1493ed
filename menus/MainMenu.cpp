/*
 * Runs the menu through its button methods, with the static soundOff as the state that outlives
 * the scene. Start looks for the music source first and then calls applySound; Mute and Unmute
 * call it too after changing soundOff, so icons and source follow from that one flag. Play writes
 * the destination into LoadingScript and asks for scene 0, where it is read once the wait is over.
 * The remaining buttons show or hide a panel, open a page or quit.
 */
#include "menus/MainMenu.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "menus/LoadingScript.h"
#include "menus/SwitchWarScene.h"
#include "menus/page_links.h"
#include "services/AdsIntegration.h"

namespace {
constexpr int kLoadingScene = 0;
constexpr int kVehicleSelection = 2; // opened by the loading screen after Play

void setActive(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (engine::GameObject* o = ref.get()) o->SetActive(on);
}
} // namespace

void MainMenu::OnDestroy() {
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveAdmobNative();
}

void MainMenu::Start() {
    // The kept music object; a source set up with the screen is used only when there is none.
    if (engine::GameObject* keeper = world().findWithTag("music"))
        if (auto* source = keeper->GetComponent<engine::AudioSource>()) gameMusic = source;
    if (!gameMusic)
        engine::Debug::LogError("MainMenu: no active object tagged \"music\" with an AudioSource; the sound "
                                "buttons switch only their icons");
    // Comes after the lookup, as it switches the source found there; a menu loaded again with
    // soundOff true gets its icons and music set to off here.
    applySound();
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->ShowAdmobNative();
}

void MainMenu::applySound() {
    setActive(b_Mute, soundOff);
    setActive(b_Unmute, !soundOff);
    if (engine::AudioSource* music = gameMusic.get()) music->setEnabled(!soundOff);
}

void MainMenu::Play() {
    // OnDestroy makes the same call when the scene goes; here the box is taken down as soon as the
    // button is pressed.
    if (AdsIntegration* ads = AdsIntegration::Instance()) ads->RemoveAdmobNative();
    // screenAfterPlay is given scene 2, and its return value, not 2 itself, becomes the
    // destination.
    LoadingScript::LeveltoLoad = SwitchWarScene::screenAfterPlay(kVehicleSelection);
    world().loadScene(kLoadingScene);
}

void MainMenu::Mute() {
    soundOff = true;
    applySound();
}

void MainMenu::Unmute() {
    soundOff = false;
    applySound();
}

// The button just opens the confirmation panel; yesExit quits and noExit closes the panel again.
void MainMenu::Exit() { setActive(p_Exit, true); }
void MainMenu::yesExit() { engine::Platform::quit(); }
void MainMenu::noExit() { setActive(p_Exit, false); }
void MainMenu::p_privacy() { setActive(p_PrivacyPolicy, true); }
void MainMenu::ok() { setActive(p_PrivacyPolicy, false); }
void MainMenu::privacyLink() { menus::openPage(privacyPolicyUrl); }
void MainMenu::rateUs() { menus::openPage(rateUsUrl); }
void MainMenu::moreGames() { menus::openPage(moreGamesUrl); }

void MainMenu::reflect(engine::TypeBuilder<MainMenu>& t) {
    t.field("p_PrivacyPolicy", &MainMenu::p_PrivacyPolicy).required();
    t.field("p_Exit", &MainMenu::p_Exit).required();
    t.field("b_Mute", &MainMenu::b_Mute).required();
    t.field("b_Unmute", &MainMenu::b_Unmute).required();
    t.field("gameMusic", &MainMenu::gameMusic);
    t.field("privacyPolicyUrl", &MainMenu::privacyPolicyUrl);
    t.field("rateUsUrl", &MainMenu::rateUsUrl);
    t.field("moreGamesUrl", &MainMenu::moreGamesUrl);
    t.method("Play", &MainMenu::Play);
    t.method("Mute", &MainMenu::Mute);
    t.method("Unmute", &MainMenu::Unmute);
    t.method("Exit", &MainMenu::Exit);
    t.method("yesExit", &MainMenu::yesExit);
    t.method("noExit", &MainMenu::noExit);
    t.method("p_privacy", &MainMenu::p_privacy);
    t.method("ok", &MainMenu::ok);
    t.method("privacyLink", &MainMenu::privacyLink);
    t.method("rateUs", &MainMenu::rateUs);
    t.method("moreGames", &MainMenu::moreGames);
    t.staticField("soundOff", &MainMenu::soundOff);
}
