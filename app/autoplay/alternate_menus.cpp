/*
 * Moves the bot through the alternate flow's menus with at most one action per call, chosen afresh
 * from the buttons now on screen. An empty result means carry on; the garage answers with text
 * when it is stuck.
 */
#include "app/autoplay/menus.h"
#include "engine/store/prefs.h"
#include "menus/Garage.h"
#include "shared/progress_keys.h"

namespace app::autoplay {

namespace {

/// One frame in the garage (its "next" button drives the car shown).
std::string garage(engine::World& world, PlayerHands& hands, Screen& screen, engine::Button& drive, int car) {
    // The garage shows its car from its first frame on.
    if (screen.shownFor(world) < Screen::kSettle + 0.2) return {};
    // Carcounter starts at zero and car at one: Carcounter 2 means car 3 is shown, so a wanted car
    // 2 takes one tap back.
    const int shown = Garage::Carcounter + 1;
    if (shown < car) {
        screen.tap(world, hands, screen.buttonFor("onswitchCarnextfunction"));
        return {};
    }
    if (shown > car) {
        screen.tap(world, hands, screen.buttonFor("onswitchCarbackfunction"));
        return {};
    }
    if (Screen::tappable(&drive)) {
        screen.tap(world, hands, &drive);
        return {};
    }
    engine::Button* buy = screen.buttonFor("Carbuy" + std::to_string(car));
    if (Screen::tappable(buy)) {
        screen.tap(world, hands, buy);
        return {};
    }
    // Neither drive nor buy can be tapped; the wait gives a slow button time before the run is
    // given up.
    if (screen.shownFor(world) > 4)
        return "car " + std::to_string(car) +
               " cannot be bought or driven (SCORE=" + std::to_string(engine::Prefs::GetInt(keys::SCORE)) + ")";
    return {};
}

} // namespace

std::string playAlternateMenus(engine::World& world, PlayerHands& hands, Screen& screen, int want, int car) {
    // MyLevels takes the level - 1.
    if (engine::Button* b = screen.buttonFor("MyLevels", want - 1))
        return screen.chooseLevel(world, hands, *b, want, keys::level);
    // Its presence alone marks the garage, since it may be untappable until the car is bought.
    if (engine::Button* drive = screen.buttonFor("next")) return garage(world, hands, screen, *drive, car);
    if (engine::Button* b = screen.buttonFor("PlayButton"); Screen::tappable(b)) screen.tap(world, hands, b);
    return {};
}

} // namespace app::autoplay
