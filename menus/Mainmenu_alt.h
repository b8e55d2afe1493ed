#pragma once
// The alternate flow's main menu (build index 1 of that flow): starts a game through the loading
// screen "Loading", switches the sound with the global audio pause, shows its settings, quit and
// privacy panels and opens the privacy and store pages.
//
// The sound choice is kept in "MusicOn" / "MusicOf"; the menu restores it on start. Switching one
// way clears the other flag, so the store always holds the last choice (with both flags left at 1
// the sound would come back on at every start, whatever the player chose last).
//
// File name: Mainmenu_alt.h, since the primary flow's MainMenu.h differs only in case.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"

class Mainmenu : public engine::Component {
public:
    engine::Ref<engine::GameObject> Mainpnel;     ///< the menu's main panel
    engine::Ref<engine::GameObject> Settingpanel; ///< settings panel
    engine::Ref<engine::GameObject> Exitpanel;    ///< quit confirmation panel
    engine::Ref<engine::GameObject> Privacypanel; ///< privacy notice panel
    engine::Ref<engine::GameObject> soundon;      ///< shown while the sound is off
    engine::Ref<engine::GameObject> soundof;      ///< shown while the sound is on
    bool soundtoggle = true;                      ///< true while the sound is on

    // Page addresses (http://, https:// or market://).
    std::string privacyPolicyUrl;            ///< privacy policy web page
    std::string rateUsUrl;                   ///< store page of the rate-us button
    std::string moreGamesUrl;                ///< the publisher's store page
    std::vector<std::string> otherGamesUrls; ///< store pages of other games, by button index

    void Start() override;

    void PlayButton();
    void soundonandoff();
    void Settingbtnfn();
    void Settingbackbtn();
    void Exitbtnfn();
    void NoExitbtnfn();
    void exitYes();
    void PrivacyBtnFn();
    void PrivacyNoBtnFn();
    void PrivacyPolicy();
    void Rateuss();
    void Moregamess();
    /// Opens entry `index` of otherGamesUrls.
    void openOtherGame(int index);

    static void reflect(engine::TypeBuilder<Mainmenu>& t);

private:
    void restoreSound();
};
