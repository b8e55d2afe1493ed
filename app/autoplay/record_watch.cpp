/*
 * Follows the run recorder of a level from outside, frame by frame, and reports the record and
 * ghost that a win leaves behind. While the run is on, it gathers its own trace of the vehicle's
 * positions; once the results are up, the stored ghost is loaded and measured against that trace.
 * A different recorder marks a new run and clears the trace and the flags that keep each report to
 * one per run.
 */
#include "app/autoplay/record_watch.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/store/prefs.h"
#include "level/RunRecorder.h"
#include "level/run_records.h"

namespace app {

namespace {

std::string fixed(double v, int digits) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

std::string hex(uint64_t h) {
    char buf[24];
    // Padded to 16 digits, so ids with leading zeros keep the same width and compare as text.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

} // namespace

uint64_t ghostId(const runs::RunId& run) {
    const std::vector<int> words = runs::ghostWords(run);
    if (words.empty()) return 0;
    uint64_t h = 1469598103934665603ull;
    for (int word : words) {
        // Unsigned, so a negative word is shifted without its sign. Bytes go in lowest first
        // whatever the machine's byte order: 0x01020304 feeds 04, 03, 02, 01.
        const auto w = static_cast<uint32_t>(word);
        for (int b = 0; b < 4; ++b) {
            h ^= (w >> (8 * b)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    return h;
}

void RecordWatch::afterFrame(engine::World& world) {
    RunRecorder* rec = world.findObjectOfType<RunRecorder>();
    if (!rec) {
        // Forgetting the recorder makes the next one found count as new, which restarts the trace.
        recorder_ = {};
        return;
    }
    if (recorder_.get() != rec) {
        recorder_ = rec;
        start(*rec);
    }
    if (rec->running()) {
        if (!ghostTold_ && rec->ghost()) {
            ghostTold_ = true;
            line_("ghost: drawn, " + std::to_string(rec->ghostPath().samples.size()) + " samples");
        }
        // Sampled only while the run is on, so the comparison at the win covers no frames from
        // before or after it.
        if (const engine::GameObject* bus = world.findWithTag("Player"))
            trace_.emplace_back(rec->levelTime(), bus->transform().position());
    }
    if (rec->resultsUp() && !told_) {
        told_ = true;
        won(*rec);
    }
}

void RecordWatch::start(RunRecorder&) {
    told_ = ghostTold_ = false;
    trace_.clear();
}

void RecordWatch::won(RunRecorder& rec) {
    const runs::WinRecord& w = rec.win();
    const std::string run = runs::runName(rec.run());
    line_("record: " + run + " time " + runs::clockText(w.seconds) + ", stars " + std::to_string(w.stars) +
          ", best was " + (w.previousBest ? runs::clockText(*w.previousBest) : std::string("none")) + ", " +
          (w.newBest ? "new best" : "kept"));
    // Without a new best the stored ghost comes from another run, so measuring it against this
    // trace would mean nothing; its id is enough to show which one was kept.
    if (!w.newBest) {
        line_("ghost: kept the faster run's (id " + hex(ghostId(rec.run())) + ")");
        return;
    }
    const runs::GhostPath kept = runs::loadGhost(rec.run());
    double worst = 0;
    // The ghost is read at each frame's level time, and the largest gap is what counts: gaps of
    // 0.02, 0.31 and 0.10 m report 0.31.
    for (const auto& [t, p] : trace_) {
        const double d = glm::distance(kept.at(t).position, p);
        worst = std::max(worst, d);
    }
    line_("ghost: kept " + std::to_string(kept.samples.size()) + " samples (" +
          std::to_string(runs::ghostWords(rec.run()).size()) + " words, id " + hex(ghostId(rec.run())) + "), within " +
          fixed(worst, 2) + " m of the run");
}

} // namespace app
