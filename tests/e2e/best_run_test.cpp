// The best run of a level, played by the autoplay bot in the shipped game: a win keeps its time,
// stars and ghost in the save folder; a faster win replaces them, a slower one does not; the kept
// ghost follows the run it was recorded from; a later run draws it, and drawing it changes nothing
// of the simulation.

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/store/store.h"
#include "headless_run.h"

namespace {

namespace fs = std::filesystem;

using e2e::RunResult;
using e2e::skybus;

/// What one run said of its records.
struct RunRecord {
    bool found = false;
    double seconds = 0; ///< the win's time
    int stars = 0;
    bool newBest = false;
    std::string ghostId; ///< the ghost kept after the run
    double within = -1;  ///< a new best's ghost against the run, m
    bool ghostDrawn = false;
};

double clockSeconds(const std::string& s) {
    const size_t colon = s.find(':');
    return std::stod(s.substr(0, colon)) * 60 + std::stod(s.substr(colon + 1));
}

RunRecord recordOf(const std::string& out, const std::string& run) {
    RunRecord r;
    std::smatch m;
    const std::regex rec("record: " + run + R"( time ([0-9:.]+), stars (\d), best was (\S+), (new best|kept))");
    if (std::regex_search(out, m, rec)) {
        r.found = true;
        r.seconds = clockSeconds(m[1]);
        r.stars = std::stoi(m[2]);
        r.newBest = m[4] == "new best";
    }
    static const std::regex kept(R"(ghost: kept \d+ samples \(\d+ words, id ([0-9a-f]{16})\), within ([0-9.]+) m)");
    static const std::regex same(R"(ghost: kept the faster run's \(id ([0-9a-f]{16})\))");
    if (std::regex_search(out, m, kept)) {
        r.ghostId = m[1];
        r.within = std::stod(m[2]);
    } else if (std::regex_search(out, m, same)) {
        r.ghostId = m[1];
    }
    r.ghostDrawn = out.find("ghost: drawn") != std::string::npos;
    return r;
}

std::string hashOf(const std::string& out) {
    std::smatch m;
    static const std::regex re("state hash: ([0-9a-f]{16})");
    return std::regex_search(out, m, re) ? m[1].str() : std::string();
}

class BestRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = e2e::whyWholeGameSkips(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_FALSE(folder_.path().empty());
        dir_ = folder_.path();
    }
    RunResult play(const std::string& args) { return skybus("--autoplay --data-dir '" + dir_.string() + "' " + args); }
    int stored(const std::string& key, int def = -1) {
        auto store = engine::Store::openFolder(dir_.string());
        return store->GetInt(key, def);
    }
    e2e::SaveFolder folder_;
    fs::path dir_;
};

TEST_F(BestRun, AFasterWinReplacesTheTimeAndTheGhostAndASlowerOneKeepsThem) {
    const struct {
        const char* name;
        const char* frames;
    } cases[] = {{"60 fps", "--frame-time 0.0166666667"}, {"30 fps", "--frame-time 0.0333333333"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::SaveFolder fresh;
        dir_ = fresh.path();
        const std::string level1 = std::string("--level 1 ") + c.frames;

        // A slow first win (the bot stands 20 s at the start): the best, however slow.
        const RunResult slow = play(level1 + " --bot-dawdle 20");
        ASSERT_EQ(slow.exitCode, 0) << slow.out;
        const RunRecord first = recordOf(slow.out, "rescue.L1.bus1");
        ASSERT_TRUE(first.found) << slow.out;
        EXPECT_TRUE(first.newBest);
        EXPECT_FALSE(first.ghostDrawn);
        EXPECT_LT(first.within, 0.5) << "the kept ghost strays from the run it was recorded from";
        EXPECT_GE(first.within, 0);
        EXPECT_EQ(stored("best.rescue.L1.bus1.time"), static_cast<int>(std::lround(first.seconds * 100)));
        EXPECT_EQ(stored("best.rescue.L1.bus1.stars"), first.stars);
        EXPECT_GT(stored("g.r1b1.n"), 0);

        // A faster one: the ghost of the first is drawn, and the new time and ghost replace it.
        const RunResult fast = play(level1);
        ASSERT_EQ(fast.exitCode, 0) << fast.out;
        const RunRecord second = recordOf(fast.out, "rescue.L1.bus1");
        ASSERT_TRUE(second.found) << fast.out;
        EXPECT_TRUE(second.ghostDrawn) << fast.out;
        EXPECT_TRUE(second.newBest);
        EXPECT_LT(second.seconds, first.seconds);
        EXPECT_GE(second.stars, first.stars);
        EXPECT_NE(second.ghostId, first.ghostId);
        EXPECT_LT(second.within, 0.5);
        EXPECT_EQ(stored("best.rescue.L1.bus1.time"), static_cast<int>(std::lround(second.seconds * 100)));

        // A slower one again: neither the time nor the ghost changes.
        const RunResult again = play(level1 + " --bot-dawdle 20");
        ASSERT_EQ(again.exitCode, 0) << again.out;
        const RunRecord third = recordOf(again.out, "rescue.L1.bus1");
        ASSERT_TRUE(third.found) << again.out;
        EXPECT_TRUE(third.ghostDrawn);
        EXPECT_FALSE(third.newBest);
        EXPECT_EQ(third.ghostId, second.ghostId);
        EXPECT_EQ(stored("best.rescue.L1.bus1.time"), static_cast<int>(std::lround(second.seconds * 100)));
        EXPECT_EQ(stored("best.rescue.L1.bus1.stars"), second.stars);
        // The payout is the game's own whatever the records: three deliveries paid.
        EXPECT_GE(stored("coin"), 3 * 250);
    }
}

TEST_F(BestRun, ARunThatDrawsAGhostEndsInTheSameStateAsOneWithout) {
    {
        auto store = engine::Store::openFolder(dir_.string());
        store->SetInt("unlockBoxSelect", 3); // a player who got as far as level 3 (rings, flight)
        ASSERT_TRUE(store->commit());
    }
    ASSERT_EQ(play("--level 3").exitCode, 0);
    const fs::path file = dir_ / "with_ghost.rec";
    const RunResult drawn = play("--level 3 --record '" + file.string() + "'");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.out;
    ASSERT_TRUE(recordOf(drawn.out, "rescue.L3.bus1").ghostDrawn) << drawn.out;
    // The recording carries the saved progress and the best times, not the ghost: its replay
    // plays the same inputs with no ghost drawn.
    const RunResult replay = skybus("--replay '" + file.string() + "'");
    ASSERT_EQ(replay.exitCode, 0) << replay.out;
    EXPECT_FALSE(recordOf(replay.out, "rescue.L3.bus1").ghostDrawn) << replay.out;
    EXPECT_EQ(hashOf(replay.out), hashOf(drawn.out));
    ASSERT_FALSE(hashOf(drawn.out).empty());

    // And with the setting off, the level draws none.
    {
        auto store = engine::Store::openFolder(dir_.string());
        store->SetInt("Ghosts", 0);
        ASSERT_TRUE(store->commit());
    }
    const RunResult off = play("--level 3");
    ASSERT_EQ(off.exitCode, 0) << off.out;
    EXPECT_FALSE(recordOf(off.out, "rescue.L3.bus1").ghostDrawn) << off.out;
    EXPECT_EQ(hashOf(off.out).size(), 16u);
}

TEST_F(BestRun, TheCareerKeepsABestTimePerCar) {
    const RunResult fast = play("--flow alternate --level 1");
    ASSERT_EQ(fast.exitCode, 0) << fast.out;
    const RunRecord first = recordOf(fast.out, "career.L1.car1");
    ASSERT_TRUE(first.found) << fast.out;
    EXPECT_TRUE(first.newBest);
    EXPECT_LT(first.within, 0.5);
    EXPECT_EQ(first.stars, 3);
    const RunResult slow = play("--flow alternate --level 1 --bot-dawdle 30 --frame-time 0.0333333333");
    ASSERT_EQ(slow.exitCode, 0) << slow.out;
    const RunRecord second = recordOf(slow.out, "career.L1.car1");
    ASSERT_TRUE(second.found) << slow.out;
    EXPECT_TRUE(second.ghostDrawn);
    EXPECT_FALSE(second.newBest);
    EXPECT_LT(second.stars, first.stars);
    EXPECT_EQ(second.ghostId, first.ghostId);
    EXPECT_EQ(stored("best.career.L1.car1.time"), static_cast<int>(std::lround(first.seconds * 100)));
    EXPECT_EQ(stored("best.career.L2.car1.time"), -1); // a level not played has no record
    EXPECT_EQ(stored("level"), 2);
}

} // namespace
