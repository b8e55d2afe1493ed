#pragma once
// The small read-only status the browser page exposes (window.skybusStatus) for whoever watches
// the game from outside, such as the browser test: the scene, the clock, the player's vehicle
// (where it is, how fast it goes), why a level was lost, the saved progress, and where each
// control the player can touch is on the page.

#include <string>

#include "engine/core/world.h"

namespace app {

struct PageView {
    int cssWidth = 0, cssHeight = 0;     ///< the canvas on the page, in CSS pixels
    int pixelWidth = 0, pixelHeight = 0; ///< its drawing buffer, in device pixels
};

/// The status as JSON. Control rectangles are in CSS pixels from the page's top-left corner, the
/// unit touch events use, whatever the screen's pixel density.
std::string pageStatus(engine::World& world, const PageView& view, long frame, bool background);

} // namespace app
