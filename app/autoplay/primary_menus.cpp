/*
 * Plays one frame of the way from level choice through the vehicle shop to play, making at most
 * one tap. No step is stored between frames: the buttons found in the scene and the shop's current
 * item tell how far the way has come, so a tap that could not be made yet is tried again on a
 * later frame. A non-empty text tells why the run cannot go on.
 */
#include "app/autoplay/menus.h"

#include <algorithm>

#include "engine/store/prefs.h"
#include "menus/BikeSelection.h"
#include "menus/LevelSelection.h"
#include "shared/progress_keys.h"

namespace app::autoplay {

namespace {

/// One frame in the vehicle selection: show bus `bus` (1 or 2), buy it when it is not owned,
/// then choose it.
std::string vehicleSelection(engine::World& world, PlayerHands& hands, Screen& screen, BikeSelection& shop, int bus) {
    // The shop counts from 0 and the bot from 1, so bus 2 is wanted at item 1. Choosing and buying
    // come after this check, so they only ever act on the wanted bus.
    if (shop.items != bus - 1) {
        screen.tap(world, hands, screen.buttonFor("Next"));
        return {};
    }
    // Tried before buying, so no coins are spent on a bus that can already be chosen.
    if (engine::Button* select = screen.buttonFor("Select"); Screen::tappable(select)) {
        screen.tap(world, hands, select);
        return {};
    }
    if (engine::Button* buy = screen.buttonFor("Buy1"); Screen::tappable(buy)) {
        // A balance equal to the price is enough.
        if (engine::Prefs::GetInt(keys::coin) < BikeSelection::kVehiclePrice)
            return "bus " + std::to_string(bus) + " costs " + std::to_string(BikeSelection::kVehiclePrice) +
                   " coins, the store has coin=" + std::to_string(engine::Prefs::GetInt(keys::coin));
        screen.tap(world, hands, buy);
    }
    return {};
}

} // namespace

std::string playPrimaryMenus(engine::World& world, PlayerHands& hands, Screen& screen, int want, int bus,
                             bool checkMode) {
    if (checkMode) {
        if (engine::Button* b = screen.buttonFor("CheckSelection")) {
            const int unlocked = engine::Prefs::GetInt(keys::unlockCheckSelect, 1);
            // This button carries no level number, so a wrong level has to be caught before the
            // tap. A missing key reads as 1 and the value is clamped, so a stored 0 still leads to
            // level 1.
            if (std::clamp(unlocked, 1, LevelSelection::kLevelCount) != want)
                return "check mode plays its furthest unlocked level (unlockCheckSelect=" + std::to_string(unlocked) +
                       "), not level " + std::to_string(want);
            if (Screen::tappable(b)) screen.tap(world, hands, b);
            return {};
        }
    } else if (engine::Button* b = screen.buttonFor("OnLevelClicked", want)) {
        return screen.chooseLevel(world, hands, *b, want, keys::unlockBoxSelect);
    }
    // The shop needs both its instance and a Select button; otherwise the frame falls through to
    // Play.
    if (BikeSelection* shop = BikeSelection::bikeInstance.get(); shop && screen.buttonFor("Select"))
        return vehicleSelection(world, hands, screen, *shop, bus);
    if (engine::Button* b = screen.buttonFor("Play"); Screen::tappable(b)) screen.tap(world, hands, b);
    return {};
}

} // namespace app::autoplay
