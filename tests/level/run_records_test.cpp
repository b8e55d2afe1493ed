// The records of a level's best run: times and stars, what a win keeps, the ghost's packing into
// the store's 32-bit keys, a path sampled the same whatever the frame times, and the records of a
// game killed while it saves them.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/store/prefs.h"
#include "engine/store/store.h"
#include "game/session.h"
#include "level/run_records.h"
#include "tests/common/test_context.h"

namespace {

using runs::Pose;
using runs::RunId;
using runs::Track;

class RunRecords : public ::testing::Test {
protected:
    RunRecords() : session(options()) {}
    static game::SessionOptions options() { return test::headlessOptions(); }
    game::Session session;
};

float angleBetween(const engine::Quat& a, const engine::Quat& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2 * std::acos(d));
}

TEST_F(RunRecords, AWinKeepsOnlyAFasterTimeAndItsStars) {
    const RunId id{Track::Rescue, 1, 0};
    struct Case {
        float seconds;
        bool newBest;
        float bestAfter;
        int starsAfter;
    };
    // Level 1: three stars up to 90 s, two up to 150 s.
    const Case cases[] = {
        {200.0f, true, 200.0f, 1},    // the first win is the best, however slow
        {120.5f, true, 120.5f, 2},    // faster
        {130.0f, false, 120.5f, 2},   // slower: nothing changes
        {120.5f, false, 120.5f, 2},   // as fast, to the hundredth: not a new best
        {120.499f, false, 120.5f, 2}, // faster by less than a hundredth: the same time
        {90.0f, true, 90.0f, 3},      // on the three-star time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const runs::WinRecord r = runs::recordWin(id, c.seconds);
        EXPECT_EQ(r.newBest, c.newBest);
        ASSERT_TRUE(runs::bestTime(id));
        EXPECT_FLOAT_EQ(*runs::bestTime(id), c.bestAfter);
        EXPECT_EQ(runs::bestStars(id), c.starsAfter);
    }
    // Another vehicle, track or level has a record of its own.
    for (const RunId other : {RunId{Track::Rescue, 1, 1}, RunId{Track::Checkpoints, 1, 0}, RunId{Track::Rescue, 2, 0},
                              RunId{Track::Career, 1, 1}}) {
        EXPECT_FALSE(runs::bestTime(other)) << runs::runName(other);
        EXPECT_EQ(runs::bestStars(other), 0);
    }
}

TEST_F(RunRecords, RecordKeysStandApartFromTheProgressKeys) {
    const RunId id{Track::Career, 10, 6};
    runs::recordWin(id, 80);
    runs::GhostPath path;
    path.samples.assign(3, Pose{});
    runs::saveGhost(id, path);
    EXPECT_EQ(session.store().GetInt("best.career.L10.car6.time"), 8000);
    EXPECT_EQ(session.store().GetInt("best.career.L10.car6.stars"), 3);
    EXPECT_EQ(session.store().GetInt("g.k10c6.n"), 3);
    EXPECT_EQ(session.store().GetInt("g.k10c6.dt"), 200);
    EXPECT_TRUE(session.store().HasKey("g.k10c6.3")); // the first sample's two words and one a sample after
    EXPECT_FALSE(session.store().HasKey("g.k10c6.4"));
    // Nothing else was written: no coin, unlock or other key of the game's progress.
    for (const char* k : {"coin", "level", "Level", "unlockBoxSelect", "unlockCheckSelect", "SCORE", "ScoreToPost"})
        EXPECT_FALSE(session.store().HasKey(k)) << k;
    const auto& all = runs::recordKeys();
    EXPECT_NE(std::find(all.begin(), all.end(), "best.career.L10.car6.time"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "best.rescue.L1.bus1.stars"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "best.check.L5.bus2.time"), all.end());
}

TEST(RunStars, EveryLevelHasThreeTwoAndOneStarTimes) {
    for (Track t : {Track::Rescue, Track::Checkpoints, Track::Career}) {
        const int levels = t == Track::Career ? 10 : 5;
        for (int level = 1; level <= levels; ++level) {
            const runs::StarTimes st = runs::starTimes(t, level);
            SCOPED_TRACE(runs::levelBoard(t, level));
            EXPECT_LT(0, st.three);
            EXPECT_LT(st.three, st.two);
            EXPECT_EQ(runs::starsFor(t, level, st.three), 3);
            EXPECT_EQ(runs::starsFor(t, level, st.three + 0.01f), 2);
            EXPECT_EQ(runs::starsFor(t, level, st.two), 2);
            EXPECT_EQ(runs::starsFor(t, level, st.two + 0.01f), 1);
        }
    }
}

TEST(RunClock, ShowsMinutesSecondsAndHundredths) {
    const std::pair<float, const char*> cases[] = {
        {0, "0:00.00"}, {9.5f, "0:09.50"}, {69.2f, "1:09.20"}, {600.004f, "10:00.00"}, {-3, "0:00.00"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(runs::clockText(s), text) << s;
    EXPECT_EQ(runs::starsText(0), "---");
    EXPECT_EQ(runs::starsText(2), "**-");
    EXPECT_EQ(runs::starsText(3), "***");
}

float headingOf(const engine::Quat& q) { return engine::math::toEuler(q).y; }

float headingApart(float a, float b) {
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360 - d);
}

TEST(GhostPacking, TheFirstSampleReadsBackWholeAnywhere) {
    // A city-wide spread of start poses, heights from the river bed to high flight, every
    // heading, climbing, diving and banking.
    const Pose cases[] = {
        {{0, 0.45f, -185}, engine::math::euler(0, 0, 0)},
        {{-230.3f, 12.7f, 240.9f}, engine::math::euler(10, 93, -20)},
        {{159.99f, 60.02f, 0.01f}, engine::math::euler(-30, 271.4f, 35)},
        {{-0.02f, -4.5f, -0.03f}, engine::math::euler(2, 359.8f, -1)},
        {{1500, 150, -1500}, engine::math::euler(44, 180, -44)},
    };
    for (const Pose& c : cases) {
        runs::GhostPath path;
        path.samples.push_back(c);
        const std::vector<int> words = runs::encodeGhost(path);
        ASSERT_EQ(words.size(), 2u);
        const runs::GhostPath back = runs::decodeGhost(words, 0.2f);
        ASSERT_EQ(back.samples.size(), 1u);
        EXPECT_LE(glm::distance(back.samples[0].position, c.position), 0.05f);
        EXPECT_LE(angleBetween(back.samples[0].rotation, c.rotation), 2.5f);
    }
}

TEST(GhostPacking, LaterSamplesAreMovesThatNeverDrift) {
    struct Case {
        const char* name;
        engine::Vec3 velocity; // m/s
        float turn;            // deg/s
    };
    const Case cases[] = {
        {"creeping", {0.3f, 0, 0.2f}, 0},   // each move smaller than a step: no drift for all that
        {"city street", {0, 0, 14}, 0},     // north at 50 km/h
        {"turning climb", {9, 4, -6}, 20},  // in the air, turning
        {"fast flight", {-40, -2, 30}, -5}, // 50 m/s: near the end of a move's range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs::GhostPath path;
        for (int i = 0; i < 1500; ++i) { // five minutes at 0.2 s
            const float t = 0.2f * static_cast<float>(i);
            path.samples.push_back({engine::Vec3(3, 10, -185) + c.velocity * t,
                                    engine::math::euler(0, std::fmod(360 + c.turn * t, 360.0f), 0)});
        }
        const std::vector<int> words = runs::encodeGhost(path);
        ASSERT_EQ(words.size(), path.samples.size() + 1);
        const runs::GhostPath back = runs::decodeGhost(words, 0.2f);
        ASSERT_EQ(back.samples.size(), path.samples.size());
        float worst = 0, worstHeading = 0;
        for (size_t i = 0; i < path.samples.size(); ++i) {
            worst = std::max(worst, glm::distance(back.samples[i].position, path.samples[i].position));
            worstHeading = std::max(
                worstHeading, headingApart(headingOf(back.samples[i].rotation), headingOf(path.samples[i].rotation)));
        }
        EXPECT_LE(worst, 0.1f);
        EXPECT_LE(worstHeading, 0.4f);
    }
    // A vehicle set down 40 m away (farther than one move reaches) is caught up over the next
    // samples and followed as closely as before.
    runs::GhostPath jump;
    for (int i = 0; i < 20; ++i) jump.samples.push_back({{0, 0.5f, static_cast<float>(i)}, {1, 0, 0, 0}});
    for (int i = 0; i < 20; ++i) jump.samples.push_back({{40, 0.5f, 20 + static_cast<float>(i)}, {1, 0, 0, 0}});
    const runs::GhostPath back = runs::decodeGhost(runs::encodeGhost(jump), 0.2f);
    EXPECT_GT(glm::distance(back.samples[20].position, jump.samples[20].position), 1.0f);
    EXPECT_LE(glm::distance(back.samples[30].position, jump.samples[30].position), 0.1f);
    EXPECT_LE(glm::distance(back.samples.back().position, jump.samples.back().position), 0.1f);
}

/// A bus's way through a level: along a street, a right turn, a climb and a banked curve in the
/// air, a stop.
Pose truePose(float t) {
    Pose p;
    const float speed = 14;
    if (t < 10) {
        p.position = {3, 0.45f, -185 + speed * t};
        p.rotation = engine::math::euler(0, 0, 0);
    } else if (t < 20) {
        const float a = (t - 10) * 9; // degrees round a 20 m corner
        p.position = {3 + 20 - 20 * std::cos(glm::radians(a)), 0.45f + (t - 10) * 3,
                      -45 + 20 * std::sin(glm::radians(a))};
        p.rotation = engine::math::euler(-10, a, -15);
    } else {
        p.position = {23, 30.45f, -25};
        p.rotation = engine::math::euler(0, 90, 0);
    }
    return p;
}

TEST(GhostSampling, APathFollowsTheRunWhateverTheFrameTimes) {
    struct Frames {
        const char* name;
        float dt;
        bool jitter;
    };
    const Frames cases[] = {{"60 fps", 1 / 60.0f, false}, {"30 fps", 1 / 30.0f, false}, {"irregular", 0, true}};
    for (const Frames& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> jitter(0.01f, 0.05f);
        runs::GhostSampler sampler;
        sampler.reset();
        std::vector<float> frames;
        for (float t = 0; t < 26; t += c.jitter ? jitter(random) : c.dt) {
            sampler.add(t, truePose(t));
            frames.push_back(t);
        }
        sampler.close();
        const runs::GhostPath kept = runs::decodeGhost(runs::encodeGhost(sampler.path()), sampler.path().interval);
        float worst = 0;
        for (float t : frames) worst = std::max(worst, glm::distance(kept.at(t).position, truePose(t).position));
        EXPECT_LT(worst, 0.5f);
        EXPECT_NEAR(kept.duration(), 26, 0.25f);
    }
}

TEST(GhostSampling, ALongRunIsThinnedToStayWithinItsSize) {
    runs::GhostSampler sampler;
    sampler.reset();
    for (float t = 0; t < 1000; t += 1 / 30.0f) sampler.add(t, truePose(std::fmod(t, 26.0f)));
    EXPECT_LT(static_cast<int>(sampler.path().samples.size()), runs::kMaxGhostSamples);
    EXPECT_GE(sampler.path().duration(), 999);
}

TEST_F(RunRecords, AGhostWithAMissingWordIsNoGhost) {
    const RunId id{Track::Rescue, 2, 1};
    runs::GhostPath path;
    for (float t = 0; t < 5; t += 0.2f) path.samples.push_back(truePose(t));
    runs::saveGhost(id, path);
    EXPECT_EQ(runs::loadGhost(id).samples.size(), path.samples.size());
    session.store().DeleteKey("g.r2b2.7");
    EXPECT_TRUE(runs::loadGhost(id).empty());
    // A faster run's shorter ghost leaves the longer one's tail behind, never read.
    runs::saveGhost(id, path);
    runs::GhostPath shorter;
    shorter.samples.assign(path.samples.begin(), path.samples.begin() + 4);
    runs::saveGhost(id, shorter);
    EXPECT_EQ(runs::loadGhost(id).samples.size(), 4u);
}

// --- killed while saving -------------------------------------------------------------------------------

/// Step s of the child: the level won in (1000 - s) s, so each win is a new best, and its ghost
/// is s samples, each at x = s.
runs::GhostPath ghostOfStep(int step) {
    runs::GhostPath path;
    for (int i = 0; i < step % 40 + 1; ++i)
        path.samples.push_back(Pose{{static_cast<float>(step % 1000), 1, static_cast<float>(i)}, {1, 0, 0, 0}});
    return path;
}

/// Each step's win is a centisecond faster than the one before, over every round, so every step's
/// win is a new best (the times once wrapped round after 999 steps, which a fast machine reached).
float winTime(int step) { return static_cast<float>(2000000 - step) / 100.0f; }

[[noreturn]] void winUntilKilled(const std::string& folder, int reportFd) {
    engine::Debug::setStderr(false);
    game::SessionOptions o;
    o.dataDir = folder;
    o.assets = SKYBUS_ASSETS_DIR;
    game::Session session(o);
    const RunId id{Track::Rescue, 3, 1};
    for (int step = session.store().GetInt("step") + 1;; ++step) {
        runs::recordWin(id, winTime(step));
        runs::saveGhost(id, ghostOfStep(step));
        session.store().SetInt("step", step);
        if (!session.store().commit()) _exit(4);
        if (write(reportFd, &step, sizeof step) != sizeof step) _exit(5);
    }
}

TEST(RunRecordsKilled, ABestTimeAndItsGhostLandTogether) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("skybus-runs-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::mt19937 random(20270104u);
    std::uniform_int_distribution<int> delayUs(2000, 30000);
    int landed = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            alarm(30);
            winUntilKilled(dir, fds[1]);
        }
        close(fds[1]);
        int step = 0, confirmed = 0;
        // Wait for the child's first saved win (its own status), then kill it at a random moment.
        if (read(fds[0], &step, sizeof step) == sizeof step) confirmed = step;
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(fds[0], &step, sizeof step) == sizeof step) confirmed = step;
        close(fds[0]);
        if (confirmed == 0) continue;

        game::SessionOptions o;
        o.dataDir = dir;
        o.assets = SKYBUS_ASSETS_DIR;
        game::Session session(o);
        const int stored = session.store().GetInt("step");
        ASSERT_GE(stored, confirmed);
        ASSERT_LE(stored, confirmed + 1);
        const RunId id{Track::Rescue, 3, 1};
        ASSERT_TRUE(runs::bestTime(id));
        EXPECT_FLOAT_EQ(*runs::bestTime(id), winTime(stored));
        const runs::GhostPath kept = runs::loadGhost(id);
        const runs::GhostPath expected = ghostOfStep(stored);
        ASSERT_EQ(kept.samples.size(), expected.samples.size());
        for (const Pose& p : kept.samples) EXPECT_NEAR(p.position.x, static_cast<float>(stored % 1000), 0.05f);
        ++landed;
    }
    EXPECT_GT(landed, 6);
    std::filesystem::remove_all(dir);
}

} // namespace
