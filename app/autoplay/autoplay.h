#pragma once
// The autoplay bot: plays the game the way a player does, through the menus and the levels, and
// reports what happened. It touches the game only through PlayerHands (taps on visible,
// interactable buttons and the named touch controls); it reads the world freely (positions,
// panels, counters) to decide, and writes nothing else.
//
// The bot's parts, one file each: world_reading (what it reads of a level), screen (the buttons
// of the scene shown), primary_menus / alternate_menus (the way through each flow's menus to a
// level), hazards and driver (the route, a safe speed, what moves near it), pilot (the flight),
// bot (one level after another), watcher (the milestone lines) and this entry.
// docs/autoplay.md describes the bot, its route data, its output and the recordings.

#include "app/options.h"

namespace app {

/// `skybus --headless --autoplay ...`: returns the exit code (0 when every asked level was won).
int runAutoplay(const Options& options);

} // namespace app
