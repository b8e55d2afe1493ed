#pragma once
// What a player has to beat: the best time and stars of every level with every vehicle, and the
// path of that best run (its ghost). All of it lives in the persistent store beside the progress
// keys, under keys of its own (docs/store.md, "Best runs and ghosts"), and nothing here changes a
// payout, an unlock or any other key of the game's progress.
//
// A run is named by its track (the rescue run or the checkpoints of the primary flow, or the
// alternate flow's career), its level and its vehicle. Keys, for a run R = "<track>.L<level>.<vehicle>"
// and, for its ghost, the short name G = "<r|c|k><level><b|c><vehicle>":
//   "best.R.time"   best time, centiseconds from the level's start to the win
//   "best.R.stars"  stars of that time, 1 to 3
//   "g.G.n"         samples of the best run's path; "g.G.dt" ms between samples;
//   "g.G.<i>"       word i of the path, one 32-bit word a sample after the first (see encodeGhost)
// e.g. "best.rescue.L1.bus1.time", "g.k3c2.17" (career level 3, car 2). The short names keep a
// ghost's rows small: a store row carries its key twice (the row and the key's index). The
// setting "Ghosts" (0: off; absent or 1: on) decides whether a level draws the ghost.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace runs {

enum class Track { Rescue, Checkpoints, Career };

struct RunId {
    Track track = Track::Rescue;
    int level = 1;
    /// Primary flow: the vehicle index (0 or 1, shown as bus 1 or 2); career: the garage car (1 to 6).
    int vehicle = 0;
};

/// "rescue.L1.bus1", "check.L2.bus2", "career.L10.car6".
std::string runName(const RunId& id);

/// The setting that turns the ghosts off (0) or on (absent or 1).
inline constexpr std::string_view ghostsSetting = "Ghosts";
bool ghostsOn();

// --- times and stars ---------------------------------------------------------------------------------

/// The longest times (s) that earn three and two stars; any win earns at least one.
struct StarTimes {
    float three = 0;
    float two = 0;
};
StarTimes starTimes(Track track, int level);
/// Stars (1 to 3) of a winning time on that level.
int starsFor(Track track, int level, float seconds);

/// The stored best time in seconds, or nothing when the level was never won with that vehicle.
std::optional<float> bestTime(const RunId& id);
/// The stored stars of the best time (0 when never won).
int bestStars(const RunId& id);

/// What a win did to the records.
struct WinRecord {
    float seconds = 0;
    int stars = 1;
    std::optional<float> previousBest;
    bool newBest = false; ///< strictly faster than the stored best (or the first win)
};
/// Keeps a win: a time faster than the stored best (in whole centiseconds) replaces it and its
/// stars; a slower or equal one changes nothing.
WinRecord recordWin(const RunId& id, float seconds);

/// "1:09.25": minutes, seconds and hundredths.
std::string clockText(float seconds);
/// "★★☆"-style stars as text the game's font has: "***" filled, "-" empty ("**-").
std::string starsText(int stars);

/// Every best-time and stars key of every track, level and vehicle, in a fixed order (what a
/// recording of a run and the state hash carry beside the progress keys).
const std::vector<std::string>& recordKeys();
/// Every run the records may hold: each track, level and vehicle.
const std::vector<RunId>& allRuns();

// --- the levels' best-time leaderboards --------------------------------------------------------------

/// "skybus-best-time-rescue-1", "skybus-best-time-check-2", "skybus-best-time-career-10".
std::string levelBoard(Track track, int level);
/// "Level 1 best times", "Checkpoints 2 best times", "Career level 10 best times".
std::string levelBoardTitle(Track track, int level);
/// Sends a winning time (centiseconds) to the level's board at the game service of `world`.
void submitLevelTime(engine::World& world, Track track, int level, float seconds);
/// Puts the level's board up.
void showLevelBoard(engine::World& world, Track track, int level);

// --- ghosts --------------------------------------------------------------------------------------------

struct Pose {
    engine::Vec3 position{0, 0, 0};
    engine::Quat rotation{1, 0, 0, 0};
};

/// A path sampled every `interval` seconds of level time from 0.
struct GhostPath {
    float interval = 0.2f;
    std::vector<Pose> samples;

    bool empty() const { return samples.empty(); }
    float duration() const { return samples.empty() ? 0 : interval * static_cast<float>(samples.size() - 1); }
    /// The pose at level time `t`: the path's curve through the samples (positions on a
    /// Catmull-Rom curve, heading and tilt between the two samples); the ends hold.
    Pose at(float t) const;
};

/// Samples of a ghost are kept to this many; a longer run is thinned to every other sample.
inline constexpr int kMaxGhostSamples = 2000;
inline constexpr float kGhostInterval = 0.2f;

/// The first sample in two words: x and z (5 cm steps, +-1638 m) in the first; height (5 cm steps
/// from -25 m to 179 m), heading (1/1024 turn), pitch and roll (+-45 deg in 32 steps) in the
/// second. Every later sample in one word: the move from the sample before, in 10 cm steps, x and
/// z in 8 bits each (+-12.7 m, 63 m/s at 0.2 s), height in 6 (+-3.1 m), and the heading in 10;
/// pitch and roll are not kept past the first sample. Each move is measured from where the words
/// before it put the path, so the steps never add up to a drift; a move past its range (a
/// vehicle set down somewhere else) is caught up over the next samples.
std::vector<int> encodeGhost(const GhostPath& path);
GhostPath decodeGhost(const std::vector<int>& words, float interval);
/// The stored words of a run's ghost (empty for none): what tells two kept ghosts apart.
std::vector<int> ghostWords(const RunId& id);

void saveGhost(const RunId& id, const GhostPath& path);
/// Samples of the stored ghost as its count says (0 for none), without reading it.
int ghostSamples(const RunId& id);
/// The stored ghost, or an empty path when there is none (or it does not read back whole).
GhostPath loadGhost(const RunId& id);

/// Builds a path as a run goes: each frame hands the level time and the vehicle's pose; a sample
/// due between two frames is placed between their poses, so the path does not depend on the
/// frame time.
class GhostSampler {
public:
    void reset();
    void add(float levelTime, const Pose& pose);
    /// Ends the path at the run's end: one last sample past the last pose added, carried on at
    /// the speed the vehicle had, so the path covers the run's last moments as well.
    void close();
    const GhostPath& path() const { return path_; }

private:
    void thin();
    GhostPath path_;
    bool havePrev_ = false;
    float prevTime_ = 0;
    Pose prev_;
};

} // namespace runs
