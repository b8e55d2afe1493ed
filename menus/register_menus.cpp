/*
 * Enters the menu components into the engine's registry, pairing each type with a name string.
 */
#include "game/register_game.h"

#include "engine/core/registry.h"
#include "menus/BikeSelection.h"
#include "menus/CoinCounter.h"
#include "menus/Garage.h"
#include "menus/HideWhereGameCannotQuit.h"
#include "menus/HudCountdown.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "menus/LoadingBar.h"
#include "menus/LoadingScript.h"
#include "menus/Loadingscript_alt.h"
#include "menus/MainMenu.h"
#include "menus/Mainmenu_alt.h"
#include "menus/ModeSelection.h"
#include "menus/PriceTag.h"
#include "menus/SettingsPanel.h"
#include "menus/ShowcaseTurn.h"
#include "menus/SwitchWarScene.h"
#include "menus/TextScript.h"
#include "menus/musicDonotDestroy.h"

namespace game {

// Each string is spelled exactly like its C++ type. Names that differ only in case or in a final
// letter stand for separate types: LoadingScript and Loadingscript, MainMenu and Mainmenu,
// LevelSelection and LevelSelections. Tidying one of these spellings would tie a name to the wrong
// class or leave a class without its own name. A further component needs its header above and its
// own line here.
void registerMenusTypes() {
    engine::Registry& r = engine::Registry::get();
    r.add<LoadingScript>("LoadingScript");
    r.add<Loadingscript>("Loadingscript");
    r.add<TextScript>("TextScript");
    r.add<SwitchWarScene>("SwitchWarScene");
    r.add<MainMenu>("MainMenu");
    r.add<Mainmenu>("Mainmenu");
    r.add<musicDonotDestroy>("musicDonotDestroy");
    r.add<LevelSelection>("LevelSelection");
    r.add<ModeSelection>("ModeSelection");
    r.add<LevelSelections>("LevelSelections");
    r.add<Garage>("Garage");
    r.add<BikeSelection>("BikeSelection");
    r.add<CoinCounter>("CoinCounter");
    r.add<HudCountdown>("HudCountdown");
    r.add<SettingsPanel>("SettingsPanel");
    r.add<LoadingBar>("LoadingBar");
    r.add<ShowcaseTurn>("ShowcaseTurn");
    r.add<PriceTag>("PriceTag");
    r.add<HideWhereGameCannotQuit>("HideWhereGameCannotQuit");
}

} // namespace game
