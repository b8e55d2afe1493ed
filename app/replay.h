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
//   skybus-recording 1
//   flow primary
//   frame-time 0x1.1111111111111p-6      (hex float: exact)
//   store <key> <int>                     (saved progress at the start; repeated)
//   <frame> press <control>
//   <frame> release <control>
//   <frame> axis <control> <axis> <value>
//   <frame> tap <object path>
//   end <frames>                          (frames the session ran; the last line)
// Frames count from 0: "<frame>" items act just before the world steps that frame.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"

namespace app {

struct InputEvent {
    enum class Kind { Press, Release, Axis, Tap };
    long frame = 0;
    Kind kind = Kind::Press;
    std::string name; ///< control name, or the tapped button's object path
    std::string axis; ///< Axis only
    float value = 0;  ///< Axis only
};

struct Recording {
    std::string flow = "primary";
    double frameTime = 1.0 / 60.0;
    std::vector<std::pair<std::string, int>> store; ///< progress at the start
    std::vector<InputEvent> events;                 ///< in frame order
    long frames = 0;
};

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

/// `skybus --headless --replay FILE`: plays a recording back, prints the milestones and the hash.
int runReplay(const Options& options);

} // namespace app
