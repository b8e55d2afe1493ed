#pragma once
// Shared pieces of the benchmark harness: frame statistics, the allocation counter, and the
// entry points of each benchmark. Every figure is in microseconds unless its name says otherwise.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else // without valgrind's headers the instruction counts have nothing to count with
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace bench {

using Clock = std::chrono::steady_clock;
inline double micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

/// p-th percentile (0..1) of the samples, nearest rank; 0 for none.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// --- allocation counter (alloc_counter.cpp) --------------------------------------------------
/// Heap allocations (operator new, every form) since the process started.
uint64_t allocationCount();
uint64_t allocatedBytes();
/// Bullet's allocation requests, and the heap blocks its memory pool took for them (the pool
/// is installed first thing in main, so the bare and the game worlds use the same memory).
uint64_t bulletAllocationCount();
uint64_t bulletHeapCount();
void installBulletCounter();

/// Frames of 1/60 s stepped the way the frame loop steps the game: 0.02 s physics steps whenever
/// the accumulator holds one, `step` once per step due.
class StepClock {
public:
    static constexpr double kStep = 0.02, kFrame = 1.0 / 60.0;
    template <class Step>
    void frame(Step&& step) {
        acc_ += kFrame;
        while (acc_ + 1e-7 >= kStep) {
            acc_ -= kStep;
            step();
        }
    }

private:
    double acc_ = 0;
};

/// Frame times of a bare world, and the allocations made while they were timed.
struct FrameTimes {
    std::vector<double> us;
    uint64_t allocations = 0, bulletAllocations = 0, bulletHeap = 0;
    double mean() const {
        double sum = 0;
        for (double t : us) sum += t;
        return us.empty() ? 0 : sum / static_cast<double>(us.size());
    }
    /// {"p50", "p99", "mean", "allocsPerFrame", "bulletAllocsPerFrame", "bulletHeapPerFrame"}.
    nlohmann::json figures() const;
};

/// Runs `warmup` untimed frames, then times `frames` frames of `oneFrame`.
template <class Frame>
FrameTimes timeFrames(int warmup, int frames, Frame&& oneFrame);

// --- benchmarks -------------------------------------------------------------------------------
struct FrameRun {
    int frames = 600;       ///< measured frames of 1 / hz s
    int warmupFrames = 180; ///< run first, not measured (cars settle, caches fill)
    int hz = 60;            ///< frames a second of the game rows
    /// The city rows time exactly `frames`, not two light cycles at least (the instruction
    /// counts run under callgrind, fifty times slower).
    bool exactFrames = false;
};

/// Under callgrind started with --instr-atstart=no, only the code between these is counted:
/// the timed frames of a row (no-ops outside valgrind).
inline void countInstructions() { CALLGRIND_START_INSTRUMENTATION; }
inline void stopCountingInstructions() { CALLGRIND_STOP_INSTRUMENTATION; }

/// Bare Bullet: `cars` raycast vehicles on a floor, stepped like the game (0.02 s steps in
/// 1/60 s frames). Returns {"p50", "p99", "mean", "allocsPerFrame"} in microseconds.
nlohmann::json bareBullet(int cars, const FrameRun& run);

enum class GameMode {
    EngineCars,      ///< Rigidbody + 4 WheelCollider cars driving circles, no game code on them
    AiTraffic,       ///< the traffic prefab with its AI driver on a road loop, and the player's bus
    Level1,          ///< the first level's scene as it ships (its own traffic), the countdown stopped
    City,            ///< the shipped city with `cars` AI cars on its roads, the countdown stopped
    CityNoBuildings, ///< the same without the colliders of what is built on the streets
};
/// The fair bare-Bullet world of the city with `cars` AI cars (fair_world.h): same ground
/// (as a plane), statics, vehicles and obstacle rays, cast through the world's ray test or, for
/// the careful user, one broadphase query a fan (FairWorld::Rays). Times at least two light
/// cycles; carries its drive check ("drive").
enum class FairRays { World, Careful, CarefulWheels };
nlohmann::json fairBare(int cars, bool buildings, FairRays rays, const FrameRun& run);
/// The game's world (all engine services, all game types) with `cars` cars. Split into physics,
/// game logic and the rest; see game_frame.cpp.
/// Puts the floor on `layer` and takes that layer out of the AI cars' obstacle rays (-1: off).
void setGroundLayer(int layer);
nlohmann::json gameFrame(int cars, GameMode mode, const FrameRun& run);

/// Load time of every scene of every build list in the assets folder (ms, median of 5).
nlohmann::json sceneLoads();
/// Load time of a generated scene of `objects` objects, in a fresh session ("loadMs", "firstFrameMs").
nlohmann::json syntheticLoad(int objects);

/// Windowed frame time of the given scenes with the offscreen driver and software GL.
nlohmann::json windowed(const std::vector<std::string>& scenes);

/// What a child process printed after `marker` at the start of its last line that has it.
struct ChildOutput {
    bool found = false;
    std::string line;
    std::vector<std::string> lines; ///< everything the child printed, line by line
    int status = -1;                ///< as pclose returns it
};
ChildOutput runChild(const std::string& command, std::string_view marker);

/// Peak resident set of a fresh process running the AI traffic with `cars` cars (KiB).
long peakRssChild(const std::string& self, int cars);
int runPeakRss(int cars); ///< the child side: runs, prints "peak_rss_kib N"

template <class Frame>
FrameTimes timeFrames(int warmup, int frames, Frame&& oneFrame) {
    for (int f = 0; f < warmup; ++f) oneFrame();
    FrameTimes out;
    out.us.reserve(static_cast<size_t>(frames));
    const uint64_t a0 = allocationCount(), b0 = bulletAllocationCount(), h0 = bulletHeapCount();
    countInstructions();
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        oneFrame();
        out.us.push_back(micros(t0, Clock::now()));
    }
    stopCountingInstructions();
    out.allocations = allocationCount() - a0;
    out.bulletAllocations = bulletAllocationCount() - b0;
    out.bulletHeap = bulletHeapCount() - h0;
    return out;
}

inline nlohmann::json FrameTimes::figures() const {
    const double n = static_cast<double>(std::max<size_t>(1, us.size()));
    return {{"p50", percentile(us, 0.5)},
            {"p99", percentile(us, 0.99)},
            {"mean", mean()},
            {"allocsPerFrame", static_cast<double>(allocations) / n},
            {"bulletAllocsPerFrame", static_cast<double>(bulletAllocations) / n},
            {"bulletHeapPerFrame", static_cast<double>(bulletHeap) / n}};
}

} // namespace bench
