#pragma once
// Input recordings and the state hash.
//
// Everything a player does reaches the game through two doors: the named controls of Input
// (held buttons and control axes) and taps on UI buttons. PlayerHands is that pair of doors for
// code (the autoplay bot); it writes the control, or taps the button, and writes down what it did
// with the number of the frame it was done before. A recording replayed into a fresh session of
// the same build, at the same frame time, from the same saved progress, gives the same frames, so
// the same final state and hash.
//
// Recording file (text, one item a line, '#' starts a comment line):
//   skybus-recording 1                   (or 2: a played run, see below)
//   flow primary
//   frame-time 0x1.1111111111111p-6      (hex float: exact)
//   store <key> <int>                     (saved progress at the start; repeated)
//   <frame> press <control>
//   <frame> release <control>
//   <frame> axis <control> <axis> <value>
//   <frame> tap <object path>
//   end <frames>                          (frames the session ran; the last line)
// Frames count from 0: "<frame>" items act just before the world steps that frame.
//
// Version 2 keeps a run a person played in the window or the browser: frames of their own
// measured times, and every write of the devices into the game's input as it was made, in order.
// Its store lines hold every saved key but the ghosts' paths (settings too: the steering the
// player chose decides which controls are on screen). Beside the lines above:
//   can-quit 1|0                          (header: the menus had their exit buttons; not in a browser)
//   <frame> times <us> <us> ...           (the times of this frame and the next ones, whole
//                                          microseconds; every frame has one; stepped as measured)
//   <frame> named <value> <axis>          <frame> delta <value> <axis>      (named axes: "Mouse X")
//   <frame> pointer <x> <y>               <frame> mouse <button> 1|0        (the mouse)
//   <frame> touch <finger> <x> <y> 1|0    (a finger down, moved or lifted; pixels from bottom-left)
//   <frame> release-all                   <frame> device touch|keys|controller
//   <frame> tilt <x> <y> <z> <angle>      (a reading of the device's tilt)
//   <frame> screen <w> <h> <ratio> <left> <right> <top> <bottom>   (pixels, px per CSS px, insets)
//   <frame> close-top                     <frame> hold-ads 1|0      (the back key; in the background)
//   <frame> data <share>                  (the share of the game's data arrived, 0 to 1; none: all of
//                                          it. The browser's loading screens wait for the rest)
// Numbers print in a form that reads back to the same float.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"

namespace game {
class Session;
}

namespace app {

struct InputEvent {
    enum class Kind {
        Press,
        Release,
        Axis,
        Tap,
        // version 2
        Named,
        Delta,
        Pointer,
        Mouse,
        Touch,
        ReleaseAll,
        Device,
        Tilt,
        Screen,
        CloseTop,
        HoldAds,
        Data,
    };
    long frame = 0;
    Kind kind = Kind::Press;
    std::string name;              ///< control or named axis, or the tapped button's object path
    std::string axis;              ///< Axis only
    float value = 0;               ///< Axis, Named, Delta, Data; Pointer, Touch, Tilt: x; Screen: the pixel ratio
    float y = 0, z = 0;            ///< Pointer, Touch, Tilt
    int id = 0;                    ///< Mouse: button; Touch: finger; Device; Tilt: screen angle
    bool on = false;               ///< Mouse, Touch (down), HoldAds
    int width = 0, height = 0;     ///< Screen
    engine::ScreenInsets insets{}; ///< Screen
};

struct Recording {
    int version = 1;
    std::string flow = "primary";
    double frameTime = 1.0 / 60.0;
    std::vector<std::pair<std::string, int>> store; ///< progress at the start
    std::vector<InputEvent> events;                 ///< in frame order
    bool canQuit = true; ///< version 2: the game could quit itself (no browser): its menus' exit buttons
    /// Version 2: each frame's measured time (whole microseconds); empty: every frame frameTime.
    std::vector<uint32_t> frameMicros;
    long frames = 0;
};

/// Seconds of a frame time kept in whole microseconds: what the window steps and the replay
/// steps alike.
inline float frameSeconds(uint32_t micros) { return static_cast<float>(static_cast<double>(micros) / 1e6); }
/// A measured frame time as whole microseconds (0 to kMaxFrameTime).
uint32_t frameMicros(double seconds);

/// One line of a recording for `e` (with its frame, without the newline).
std::string eventLine(const InputEvent& e);
/// The line of the times of `count` frames from `firstFrame` on (without the newline).
std::string timesLine(long firstFrame, const uint32_t* micros, size_t count);
/// Frame times go in lines of this many.
inline constexpr size_t kTimesALine = 60;

/// The lines before the inputs: version, flow, frame time and store.
std::string recordingHeader(const Recording& rec);
/// Writes `rec`; false and `error` filled when the file cannot be written.
bool writeRecording(const std::string& file, const Recording& rec, std::string& error);
/// Reads a recording; nullopt and one message naming file and line on bad data.
std::optional<Recording> readRecording(const std::string& file, std::string& error);

/// The store keys the hash and the recordings cover: every key the game uses.
const std::vector<std::string_view>& progressKeys();
/// Saved progress of every key present, for a recording's header.
std::vector<std::pair<std::string, int>> progressSnapshot(const engine::Store& store);

/// The progress a flow's lines show, its balance and its unlock count: "coin=C,
/// unlockBoxSelect=U" (primary) or "SCORE=S, level=L" (alternate).
std::string progressText(const std::string& flow, const engine::Store& store);

/// Hash of what the session ended with: the build index of the scene, every active rigid body's
/// position (millimetres, in creation order) and every stored key. Same build, same inputs: same
/// hash.
uint64_t stateHash(engine::World& world, const engine::Store& store);
std::string hexHash(uint64_t h);

/// The player's two doors for code: controls and taps, each written down with its frame.
class PlayerHands {
public:
    explicit PlayerHands(bool record) : record_(record) {}

    void setFrame(long frame) { frame_ = frame; }
    long frame() const { return frame_; }

    /// Holds or lets go of a named control ("Gas", "Left", ...). Only changes are written down.
    void hold(std::string_view control, bool held);
    /// Sets a control axis ("Roll"/"Vertical"), -1..1, kept to steps of 1/64 so the recording
    /// stays small; only changes are written down.
    void axis(std::string_view control, std::string_view axisName, float value);
    /// Lets go of everything held (scene change).
    void releaseAll();
    /// Taps `button` as a finger would; true when it acted (active, enabled, interactable).
    bool tap(engine::Button& button);

    const std::vector<InputEvent>& events() const { return events_; }

private:
    struct Held {
        std::string name;
        bool on = false;
    };
    struct AxisValue {
        std::string key;
        float value = 0;
    };
    bool record_;
    long frame_ = 0;
    std::vector<Held> held_;
    std::vector<AxisValue> axes_;
    std::vector<InputEvent> events_;
};

/// Applies one recorded event to the running world. Returns an error text for a tap on a path
/// that names no button.
std::optional<std::string> applyEvent(engine::World& world, const InputEvent& e);

/// A session set up as a recording starts: a fresh in-memory store seeded from it, the flow's
/// first scene loaded.
std::unique_ptr<game::Session> replaySession(const Recording& rec);
/// Plays frame `frame` of `rec` into `world`: its inputs (from `next` on), then the step at its
/// time. Returns the inputs that did not apply (taps on buttons that were not there).
int replayFrame(engine::World& world, const Recording& rec, long frame, size_t& next, std::ostream& errors);

/// `skybus --headless --replay FILE`: plays a recording back, prints the milestones and the hash.
int runReplay(const Options& options);

} // namespace app
