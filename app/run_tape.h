#pragma once
// The recording of a session a person plays (the window, the browser): from its first frame,
// every frame's measured time and every write the devices make into the game between two frames
// (keys, mouse, fingers, controllers, tilt, the screen's size, taps bound to keys, the back key,
// the page going to the background), in the order they were made. Written out at any frame
// boundary it is a recording of version 2 (app/replay.h) that replays to the same state.
//
// The tape sees what the devices write through the observers of the input, UI and overlay
// services; while the world steps it listens to nothing (what the game does itself is the
// game's, and a replay does it again). It keeps its lines as compact text, and at most kMaxBytes
// of them: past that (hours of play) it stops and says so.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/replay.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "level/run_records.h"

namespace app {

/// The file a saved run goes to, made only of the game's own words and numbers:
/// "<flow>-<track>-level<N>-<vehicle>-<YYYYMMDD-HHMMSS>.txt", e.g.
/// "primary-rescue-level1-bus1-20270104-031522.txt" (local time `when`).
std::string replayFileName(const std::string& flow, const runs::RunId& run, std::time_t when);

class RunTape {
public:
    static constexpr size_t kMaxBytes = size_t(16) << 20;

    /// Starts recording `world` (whose first scene is not loaded yet) with the store as it is now;
    /// `canQuit`: whether the game may quit itself there (its menus show an exit button).
    RunTape(engine::World& world, const std::string& flow, const engine::Store& store, bool canQuit);
    ~RunTape();
    RunTape(const RunTape&) = delete;
    RunTape& operator=(const RunTape&) = delete;

    /// The screen the game is laid out for; kept when it changed (call before each frame).
    void screen(int width, int height, float pixelRatio, const engine::ScreenInsets& insets);
    /// The share of the game's data arrived, as the game reads it this frame; kept when it changed
    /// (call before each frame; a desktop has it all, and writes nothing).
    void dataArrived(float share);
    /// One frame of `seconds` measured: steps the world at the time the recording keeps (whole
    /// microseconds) and writes the frame down.
    void step(double seconds);

    long frames() const { return frames_; }
    /// The tape stopped: the session went on past kMaxBytes of inputs or kMaxFrames.
    bool full() const { return full_; }
    size_t bytes() const { return lines_.size() + chunkLines_.size(); }

    /// Writes the recording of every frame so far to `file`, with `comment` lines at its head.
    bool write(const std::string& file, const std::vector<std::string>& comment, std::string& error) const;

private:
    void add(InputEvent e);
    void flushChunk();

    engine::World& world_;
    Recording head_; ///< version, flow, store
    bool listening_ = true;
    bool full_ = false;
    long frames_ = 0;
    std::vector<InputEvent> pending_; ///< the writes before the next frame
    std::string lines_;               ///< finished chunks: a times line and its frames' inputs
    std::vector<uint32_t> chunkTimes_;
    std::string chunkLines_;
    InputEvent lastScreen_;
    bool screenKnown_ = false;
    float data_ = 1; ///< what a replay reads until a data line says otherwise
};

/// A saved run: the file written (or why not) and the state hash it replays to.
struct SavedReplay {
    bool ok = false;
    std::string file, name, hash, error;
    long frames = 0;
};
/// SAVE REPLAY: writes the recording of `tape` so far into `folder` (made if missing) under
/// replayFileName(), headed by the run's name, how to watch it and the state hash it ends with.
SavedReplay saveReplay(const RunTape& tape, engine::World& world, const engine::Store& store, const std::string& flow,
                       const runs::RunId& run, const std::filesystem::path& folder, std::time_t when);

} // namespace app
