#pragma once
// What the watcher says of a run's records: at the win, the best time and stars it kept and how
// closely the ghost it kept follows the run (against the vehicle's position in every frame of the
// run); as a level starts, whether it draws a ghost. Lines:
//   record: <run> time T, stars S, best was B|none, new best|kept
//   ghost: kept N samples (W words, id H), within D m of the run      (a new best)
//   ghost: kept the faster run's (id H)                               (a slower win)
//   ghost: drawn, N samples                                           (a ghost in this run)

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "level/run_records.h"

class RunRecorder;

namespace app {

class RecordWatch {
public:
    using Line = std::function<void(const std::string&)>;
    explicit RecordWatch(Line line) : line_(std::move(line)) {}

    /// Call after every frame of a level.
    void afterFrame(engine::World& world);

private:
    void start(RunRecorder& recorder);
    void won(RunRecorder& recorder);

    Line line_;
    engine::Ref<engine::Component> recorder_;
    bool told_ = false;
    bool ghostTold_ = false;
    std::vector<std::pair<float, engine::Vec3>> trace_; // level time and vehicle position, each frame
};

/// FNV-1a of a run's stored ghost words (0 when it has none): tells two kept ghosts apart.
uint64_t ghostId(const runs::RunId& run);

} // namespace app
