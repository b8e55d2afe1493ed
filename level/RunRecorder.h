#pragma once
// The score of a run, beside the level manager of either flow's level scene: it times the level
// from its start to the win, counts the road coins taken and the knocks the vehicle took, and at
// the win keeps the best time and stars of the level with that vehicle, and the path of a new
// best run as its ghost (level/run_records.h). On the won panel it counts the results up one line
// at a time; at the start it shows the time to beat. A later run of the level with the same
// vehicle draws the best run's ghost: a see-through copy of the vehicle's meshes that follows the
// kept path by level time, casts no shadow and has no collider or body, so nothing of the
// simulation sees it (the setting "Ghosts" turns it off). A win also goes to the level's
// best-time leaderboard at the game service.
//
// Primary flow: the run is the level LevelSelection::Levels with the stored vehicle, on the rescue
// track or, in check mode, the checkpoints; it runs while GameManager::startTimer is set, and the
// mission that clears it has won. Alternate flow: level LevelSelections::CheckLevelStatus with
// garage car Garage::CarStatus; it runs until an outcome counter of CompAndfail is raised, and a
// raised CompCounter is the win.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "level/run_records.h"

class RunBumps;

class RunRecorder : public engine::Component {
public:
    /// The won panel's results (a text of several lines), filled line by line as the panel shows.
    engine::Ref<engine::Text> results;
    /// The time to beat, shown at the level's start (hidden when the level was never won).
    engine::Ref<engine::Text> bestAtStart;
    float lineInterval = 0.5f; ///< s between two result lines coming up (real time)
    float bestShownFor = 8;    ///< s the time to beat stays up at the start
    engine::Color ghostColor{0.5f, 0.85f, 1.0f, 0.45f};

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // --- what tests and the bot read -----------------------------------------------------------------
    bool running() const { return state_ == State::Running; }
    bool won() const { return state_ == State::Won; }
    /// The won panel is up with the results on it.
    bool resultsUp() const;
    float levelTime() const { return levelTime_; }
    const runs::RunId& run() const { return id_; }
    const runs::WinRecord& win() const { return win_; }
    /// Result lines so far shown on the won panel, and how many there are in all.
    int linesShown() const { return linesShown_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    /// The ghost being drawn (empty when none) and the path it follows.
    engine::GameObject* ghost() const { return ghost_.get(); }
    const runs::GhostPath& ghostPath() const { return ghostPath_; }
    /// The path this run has recorded so far.
    const runs::GhostPath& recordedPath() const { return sampler_.path(); }

    static void reflect(engine::TypeBuilder<RunRecorder>& t);

private:
    enum class State { Waiting, Running, Won, Over };
    bool identify();
    engine::GameObject* vehicle() const { return vehicle_.get(); }
    bool stillRunning() const;
    bool wasWon() const;
    void begin();
    void finish();
    void buildGhost();
    void placeGhost();
    void showLines();
    runs::Pose vehiclePose() const;

    State state_ = State::Waiting;
    runs::RunId id_;
    engine::Ref<engine::GameObject> vehicle_;
    engine::Ref<engine::GameObject> wonPanel_;
    engine::Ref<RunBumps> bumps_;
    std::vector<engine::Ref<engine::GameObject>> coins_;
    float levelTime_ = 0;
    float sinceStart_ = 0;
    runs::GhostSampler sampler_;
    runs::GhostPath ghostPath_;
    engine::Ref<engine::GameObject> ghost_;
    runs::WinRecord win_;
    std::vector<std::string> lines_;
    int linesShown_ = 0;
    float lineClock_ = 0;
};
