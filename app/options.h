#pragma once
// Command line of the skybus executable.

#include <optional>
#include <string>

namespace app {

// Bounds of every number a run takes from outside (options, recordings, scenarios): a value
// beyond them is a mistake in the input, refused with one line rather than hours of stepping.
inline constexpr double kMinFrameTime = 0.001; ///< s: a thousand frames a second
inline constexpr double kMaxFrameTime = 1.0;   ///< s
inline constexpr long kMaxFrames = 2'000'000;  ///< over nine hours of game time at 60 frames a second

/// "0.001 to 1", for messages.
std::string frameTimeBounds();

struct Options {
    bool headless = false;
    std::string flow = "primary";
    std::string dataDir;
    std::string scene; ///< start scene: name or build index (default 0)
    std::optional<long> frames;
    std::optional<double> seconds;
    float frameTime = 1.0f / 60.0f;
    std::string scenario;
    bool autoplay = false;
    std::optional<int> level;
    bool allLevels = false;
    std::string record;
    std::string replay;
    std::string botMistake; ///< autoplay: "hazard" or "timeout" plays a losing run (tests)
    double botDawdle = 0;   ///< autoplay: s the bot stands at each level's start (a slower win)
    int car = 1;            ///< autoplay: the vehicle to drive (primary: bus 1 or 2; alternate: garage car 1 to 6)
    bool checkMode = false; ///< autoplay, primary flow: the levels are entered in check mode (CHECKPOINTS)
    /// autoplay: irregular frame times from this seed (10 to 50 ms, 100 ms after each load)
    std::optional<long> frameJitter;
    /// autoplay: play as a phone's player in the window would (app/autoplay/as_player.h) and save
    /// the replay from the won panel into this folder's replays/
    std::string asPlayer;
    bool fullscreen = false;
    int width = 1280, height = 720;
    /// Pixels per CSS pixel the UI sizes its controls for (a phone's device pixel ratio); unset:
    /// the window's own (the page's ratio in a browser, the display's DPI / 96 on a desktop).
    std::optional<float> pixelRatio;
    std::string screenshot;         ///< windowed: write a PNG of a frame and quit
    std::optional<long> frameStats; ///< windowed: draw this many fixed-step frames, print their times, quit
    bool help = false;
};

/// Parses argv; on a bad argument returns nullopt and fills `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usage();

} // namespace app
