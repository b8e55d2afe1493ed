#pragma once
// `skybus --headless --autoplay --as-player DIR`: the bot plays one level as a phone's player in
// the window or the browser would, and saves the replay from the won panel. Everything the window
// does with a session is done here without the window: the tape records it from its first frame
// (app/run_tape.h), frames come at irregular measured times (--frame-jitter, else 1/60 s), the
// screen is a phone's (1480 x 720 pixels at device-pixel ratio 2, its safe area), and besides
// the bot's own controls the devices' events go through the window's input code (SdlInput): the
// mouse wanders and its wheel turns, a finger taps the sky now and then, an unbound key is pressed,
// the page reports how the phone is held and once, in the menus, the page is hidden and shown.
// Once the won panel has counted up its results, a full-screen ad over it is closed by its close
// box and a finger taps SAVE REPLAY; the replay goes to DIR/replays/ as the window saves it.
// Prints the bot's milestones, "replay saved: FILE (N frames, state hash: H)" and exits 0, or 1
// when the level was not won or the replay not saved.

#include "app/options.h"

namespace app {

int runAsPlayer(const Options& options);

} // namespace app
