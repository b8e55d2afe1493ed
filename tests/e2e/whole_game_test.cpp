// Whole-game runs of the headless binary: the autoplay bot through the menus and the levels, its
// recordings played back, and runs that must end on the lost panel. Each run starts from a fresh
// save folder of its own and is judged by what a player would see: the milestone lines, the exit
// code and the saved progress afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "headless_run.h"

namespace {

namespace fs = std::filesystem;

using e2e::RunResult;
using e2e::skybus;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string hashOf(const std::string& out) {
    std::smatch m;
    static const std::regex re("state hash: ([0-9a-f]{16})");
    return std::regex_search(out, m, re) ? m[1].str() : std::string();
}

class WholeGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = e2e::whyWholeGameSkips(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_FALSE(folder_.path().empty());
        dir_ = folder_.path();
    }
    int stored(std::string_view key) {
        auto store = engine::Store::openFolder(dir_.string());
        return store->GetInt(key);
    }
    e2e::SaveFolder folder_;
    fs::path dir_;
};

// The five primary levels, in order, from a fresh store, through the main menu, the vehicle
// selection and the level selection; each won with well under half of its countdown.
TEST_F(WholeGame, BotWinsEveryPrimaryLevelInOrderThroughTheMenus) {
    const RunResult r = skybus("--autoplay --all --data-dir '" + dir_.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const double countdown[] = {400, 550, 600, 750, 800};
    std::vector<int> won;
    int coinsFromLines = 0;
    static const std::regex re(R"(^won level (\d) in ([0-9.]+) s, coin=(\d+), unlockBoxSelect=(\d+)$)");
    for (const std::string& l : lines(r.out)) {
        std::smatch m;
        if (!std::regex_match(l, m, re)) continue;
        const int level = std::stoi(m[1]);
        won.push_back(level);
        EXPECT_LT(std::stod(m[2]), countdown[level - 1] / 2) << l;
        EXPECT_EQ(std::stoi(m[4]), level + 1) << l; // the next level is unlocked
        coinsFromLines = std::stoi(m[3]);
    }
    EXPECT_EQ(won, (std::vector<int>{1, 2, 3, 4, 5})) << r.out;
    // 250 a delivery, 10 a coin picked up on the way; nothing is spent.
    const int coin = stored("coin");
    EXPECT_EQ(coin, coinsFromLines);
    EXPECT_GE(coin, 5 * 250);
    EXPECT_EQ((coin - 5 * 250) % 10, 0);
    EXPECT_EQ(stored("unlockBoxSelect"), 6);
    EXPECT_EQ(stored("vehicles"), 0);
}

// A recorded run played back twice: the same milestones, the same final state hash each time.
TEST_F(WholeGame, RecordedRunReplaysToTheSameHashTwice) {
    const fs::path file = dir_ / "level1.rec";
    const RunResult rec =
        skybus("--autoplay --level 1 --data-dir '" + dir_.string() + "' --record '" + file.string() + "'");
    ASSERT_EQ(rec.exitCode, 0) << rec.out;
    const std::string h0 = hashOf(rec.out);
    ASSERT_FALSE(h0.empty()) << rec.out;
    const RunResult a = skybus("--replay '" + file.string() + "'");
    const RunResult b = skybus("--replay '" + file.string() + "'");
    EXPECT_EQ(a.exitCode, 0) << a.out;
    EXPECT_EQ(hashOf(a.out), h0) << a.out;
    EXPECT_EQ(hashOf(b.out), h0) << b.out;
    EXPECT_NE(a.out.find("won level 1 in"), std::string::npos) << a.out;

    // The same recording after a trip through an editor that writes CRLF line ends.
    const fs::path crlf = dir_ / "level1-crlf.rec";
    {
        std::ifstream in(file);
        std::ofstream out(crlf, std::ios::binary);
        for (std::string line; std::getline(in, line);) out << line << "\r\n";
    }
    const RunResult c = skybus("--replay '" + crlf.string() + "'");
    EXPECT_EQ(c.exitCode, 0) << c.out;
    EXPECT_EQ(hashOf(c.out), h0) << c.out;
}

TEST_F(WholeGame, ReplayOfABadRecordingSaysWhereAndFails) {
    const fs::path file = dir_ / "bad.rec";
    {
        std::FILE* f = std::fopen(file.string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("skybus-recording 1\nflow primary\n12 press Gas\n5 press Left\nend 20\n", f);
        std::fclose(f);
    }
    const RunResult r = skybus("--replay '" + file.string() + "'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("bad.rec:4:"), std::string::npos) << r.out;
}

// Runs that must be lost: driving into the road works, and standing still until the countdown
// has run out. Both end on the lost panel with a non-zero exit.
TEST_F(WholeGame, TouchingAHazardEndsOnTheLostPanel) {
    const RunResult r = skybus("--autoplay --level 1 --bot-mistake hazard --data-dir '" + dir_.string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("lost level 1 after"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("won level"), std::string::npos) << r.out;
    EXPECT_EQ(stored("unlockBoxSelect"), 0);
}

TEST_F(WholeGame, LettingTheCountdownRunOutEndsOnTheLostPanel) {
    const RunResult r =
        skybus("--autoplay --level 1 --bot-mistake timeout --frame-time 0.05 --data-dir '" + dir_.string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("lost level 1 after 400.0 s (countdown left 0.0 s)"), std::string::npos) << r.out;
}

// The README's line: without a save folder the bot unlocks the level it is asked for in its scratch
// store, and the recording carries that store so the replay reaches the same state.
TEST_F(WholeGame, ALaterLevelOnAFreshScratchStoreIsPlayedAndReplays) {
    const fs::path file = dir_ / "level2.rec";
    for (const char* flow : {"primary", "alternate"}) {
        SCOPED_TRACE(flow);
        const RunResult rec =
            skybus("--autoplay --flow " + std::string(flow) + " --level 2 --record '" + file.string() + "'");
        ASSERT_EQ(rec.exitCode, 0) << rec.out;
        EXPECT_NE(rec.out.find("won level 2"), std::string::npos) << rec.out;
        const RunResult rep = skybus("--replay '" + file.string() + "'");
        EXPECT_EQ(rep.exitCode, 0) << rep.out;
        const auto hash = [](const std::string& out) {
            const size_t at = out.find("state hash: ");
            return at == std::string::npos ? std::string("none") : out.substr(at, 28);
        };
        EXPECT_EQ(hash(rec.out), hash(rep.out));
    }
    EXPECT_FALSE(fs::exists(dir_ / "progress.db")) << "no save folder was touched";
}

// --- the alternate flow: main menu, garage, career selection, the level scene ----------------------

struct AltWin {
    int level = 0;
    double seconds = 0;
    int score = 0;
    int unlocked = 0;
};

std::vector<AltWin> alternateWins(const std::string& out) {
    static const std::regex re(R"(^won level (\d+) in ([0-9.]+) s, SCORE=(\d+), level=(\d+)$)");
    std::vector<AltWin> wins;
    for (const std::string& l : lines(out)) {
        std::smatch m;
        if (std::regex_match(l, m, re))
            wins.push_back({std::stoi(m[1]), std::stod(m[2]), std::stoi(m[3]), std::stoi(m[4])});
    }
    return wins;
}

// Every career level from a fresh store, in order, through the garage (car 1, always owned) and
// the level selection, each continued from the complete panel. Winning the highest unlocked level
// raises "level" by one: from the default 1 to 11 after ten wins.
TEST_F(WholeGame, BotWinsEveryAlternateLevelInOrderThroughTheGarage) {
    const RunResult r = skybus("--autoplay --flow alternate --all --data-dir '" + dir_.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::vector<AltWin> wins = alternateWins(r.out);
    ASSERT_EQ(wins.size(), 10u) << r.out;
    const double clock[] = {75, 90, 110, 110, 120, 120, 130, 140, 150, 160};
    for (size_t i = 0; i < wins.size(); ++i) {
        const AltWin& w = wins[i];
        EXPECT_EQ(w.level, static_cast<int>(i) + 1) << r.out;
        EXPECT_EQ(w.unlocked, w.level + 1) << "level " << w.level;
        EXPECT_EQ(w.score, 10000) << "level " << w.level; // a visit's balance, nothing bought
        EXPECT_LT(w.seconds, clock[i]) << "level " << w.level;
        if (w.level <= 3) {
            EXPECT_LT(w.seconds, clock[i] / 2) << "level " << w.level;
        }
    }
    // Each level is entered with the car shown in the garage and passes its route's corners.
    EXPECT_NE(r.out.find("start level 3 with car 1\ncorner 1\ncorner 2\nfinish\nwon level 3"), std::string::npos)
        << r.out;
    EXPECT_EQ(stored("level"), 11);
    EXPECT_EQ(stored("Level"), 10); // the level picked last
    EXPECT_EQ(stored("SCORE"), 10000);
    EXPECT_EQ(stored("Car2"), 0);
    // The primary flow's progress is its own.
    EXPECT_EQ(stored("unlockBoxSelect"), 0);
    EXPECT_EQ(stored("coin"), 0);
}

// A car bought in the garage is the car driven; the next session's garage visit starts from a
// fresh 10000 again, the car stays owned (no second purchase) and the career goes on where the
// store left it.
TEST_F(WholeGame, BoughtCarIsDrivenAndTheCareerContinuesInTheNextSession) {
    const RunResult first = skybus("--autoplay --flow alternate --level 1 --car 4 --data-dir '" + dir_.string() + "'");
    ASSERT_EQ(first.exitCode, 0) << first.out;
    EXPECT_NE(first.out.find("garage: bought car 4, SCORE=6500\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("start level 1 with car 4\n"), std::string::npos) << first.out;
    EXPECT_EQ(stored("Car4"), 1);
    EXPECT_EQ(stored("SCORE"), 6500);
    EXPECT_EQ(stored("level"), 2);

    const RunResult second = skybus("--autoplay --flow alternate --level 2 --car 4 --data-dir '" + dir_.string() + "'");
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(second.out.find("garage: bought"), std::string::npos) << second.out;
    const std::vector<AltWin> wins = alternateWins(second.out);
    ASSERT_EQ(wins.size(), 1u) << second.out;
    EXPECT_EQ(wins[0].level, 2);
    EXPECT_EQ(wins[0].score, 10000);
    EXPECT_EQ(wins[0].unlocked, 3);
    EXPECT_EQ(stored("level"), 3);
}

TEST_F(WholeGame, AlternateLevelNotYetUnlockedIsRefused) {
    const RunResult r = skybus("--autoplay --flow alternate --level 3 --data-dir '" + dir_.string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("level 3 is locked in this store (level=0)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("start level"), std::string::npos) << r.out;
}

// The garage taps (browse, buy, drive) replay too: same milestones, same final hash.
TEST_F(WholeGame, RecordedAlternateRunThroughTheGarageReplaysToTheSameHash) {
    const fs::path file = dir_ / "alt.rec";
    const RunResult rec = skybus("--autoplay --flow alternate --level 1 --car 2 --data-dir '" + dir_.string() +
                                 "' --record '" + file.string() + "'");
    ASSERT_EQ(rec.exitCode, 0) << rec.out;
    const std::string h0 = hashOf(rec.out);
    ASSERT_FALSE(h0.empty()) << rec.out;
    const RunResult a = skybus("--replay '" + file.string() + "'");
    EXPECT_EQ(a.exitCode, 0) << a.out;
    EXPECT_EQ(hashOf(a.out), h0) << a.out;
    EXPECT_NE(a.out.find("garage: bought car 2, SCORE=9000\n"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("won level 1 in"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("SCORE=9000, level=2"), std::string::npos) << a.out;
}

// Losing in the alternate flow: into a centre-line bollard, or standing until the level's clock
// switches its time-up volume on. The fail panel shows, "level" is not raised.
TEST_F(WholeGame, AlternateHazardAndTimeUpEndOnTheFailPanel) {
    const RunResult crash =
        skybus("--autoplay --flow alternate --level 1 --bot-mistake hazard --data-dir '" + dir_.string() + "'");
    EXPECT_EQ(crash.exitCode, 1) << crash.out;
    EXPECT_NE(crash.out.find("lost level 1 after"), std::string::npos) << crash.out;
    EXPECT_EQ(crash.out.find("finish\n"), std::string::npos) << crash.out;
    const RunResult late =
        skybus("--autoplay --flow alternate --level 1 --bot-mistake timeout --frame-time 0.05 --data-dir '" +
               dir_.string() + "'");
    EXPECT_EQ(late.exitCode, 1) << late.out;
    // Lost once the 75 s clock has run out: the time-up volume catches the car within a step.
    std::smatch m;
    static const std::regex re(R"(lost level 1 after ([0-9.]+) s \(countdown left 0\.0 s\))");
    ASSERT_TRUE(std::regex_search(late.out, m, re)) << late.out;
    EXPECT_GE(std::stod(m[1]), 75.0) << late.out;
    EXPECT_LE(std::stod(m[1]), 75.2) << late.out;
    EXPECT_EQ(stored("level"), 0);
}

} // namespace
