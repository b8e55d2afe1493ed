#pragma once
// The windowed game: an SDL window with an OpenGL 3.3 core context, the world's frame on the
// measured clock, the 3D view, the UI and the platform overlays on top, keyboard, mouse, game
// controllers and touch fingers mapped onto the named controls, and the sound device.
//
// With Options::screenshot set it runs at the fixed frame time instead, renders the frame at
// which `seconds` (default 2) of game time have passed, writes it as a PNG and quits; that works
// under SDL_VIDEODRIVER=offscreen with a software GL and no display.

#include "app/options.h"

namespace app {

/// Returns the exit code (3: no window or GL context could be made).
int runWindowed(const Options& options);

} // namespace app
