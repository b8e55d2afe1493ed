#pragma once
// The menu player of each flow: one frame of the way from wherever the menus are to the level
// the bot wants, by the buttons a player taps. Each returns why the run cannot go on ("" while
// it can); loading screens and anything unknown are waited out.

#include <string>

#include "app/autoplay/screen.h"

namespace app::autoplay {

/// Level selection (the wanted level, once unlocked; in check mode the CHECKPOINTS button, which
/// plays the furthest check level unlocked), then vehicle selection: browse to `bus` (1, always
/// owned, or 2), buy it when it is not owned, choose it; then play.
std::string playPrimaryMenus(engine::World& world, PlayerHands& hands, Screen& screen, int want, int bus,
                             bool checkMode);

/// Level selection (the wanted level's career button), then the garage: browse to `car`, buy it
/// when it is not owned, drive it.
std::string playAlternateMenus(engine::World& world, PlayerHands& hands, Screen& screen, int want, int car);

} // namespace app::autoplay
