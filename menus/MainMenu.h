#pragma once
// The primary flow's main menu (build index 1): starts a game through the loading screen, switches
// the background music on and off, asks before quitting, shows the privacy notice and opens the
// privacy and store pages.
//
// The music is the source on the kept music object (tag "music", see musicDonotDestroy). Muting
// disables that source; since the object survives scene loads the music stays off on every
// later screen, and soundOff re-applies the choice whenever this menu starts again in the same
// run. Nothing is stored: a new run starts with the music on.

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

class MainMenu : public engine::Component {
public:
    /// The player switched the music off. Lives for the run of the application; never stored.
    static inline bool soundOff = false;

    engine::Ref<engine::GameObject> p_PrivacyPolicy; ///< privacy notice panel
    engine::Ref<engine::GameObject> p_Exit;          ///< quit confirmation panel
    engine::Ref<engine::GameObject> b_Mute;          ///< shown while the music is off
    engine::Ref<engine::GameObject> b_Unmute;        ///< shown while the music is on
    engine::Ref<engine::AudioSource> gameMusic;      ///< looked up on start (tag "music")

    // Page addresses (http://, https:// or market://).
    std::string privacyPolicyUrl; ///< privacy policy web page
    std::string rateUsUrl;        ///< the game's own store page
    std::string moreGamesUrl;     ///< the publisher's store page

    void Start() override;
    /// Leaving the screen by any path (a mode button, Back, a scene load from elsewhere) takes
    /// its native ad box down with it.
    void OnDestroy() override;

    void Play();
    void Mute();
    void Unmute();
    void Exit();
    void yesExit();
    void noExit();
    void p_privacy();
    void ok();
    void privacyLink();
    void rateUs();
    void moreGames();

    static void reflect(engine::TypeBuilder<MainMenu>& t);

private:
    void applySound();
};
