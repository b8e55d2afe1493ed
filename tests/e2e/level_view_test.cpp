// Every level of both flows played by the bot through the menus, with each bus of the primary
// flow, at 60 fps, at 30 fps and at irregular frame times (10-50 ms, a 100 ms hitch after each
// load), judged by what the player sees (the bot's "view:" lines, docs/autoplay.md): the boarding
// camera on at each stop, the level-1 hints shown, the player's vehicle in sight of the active
// camera in at least 95% of the frames, and a won level keeping its bus still until it is left.
// The primary levels are also played in check mode (at 30 fps and irregular frames): they end at
// the finish pad, which writes "unlockCheckSelect" and shows the won panel.
// One test case per run, so CTest spreads them over the cores.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "headless_run.h"

namespace {

namespace fs = std::filesystem;

using e2e::skybus;

struct Case {
    const char* flow;
    int level;
    int car;            ///< primary: 1 or 2 (bus 0 or 1); alternate: the garage car
    const char* frames; ///< the frame-time option
    const char* label;
    bool check = false; ///< primary: entered in check mode
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return std::string(c.flow) + "_level" + std::to_string(c.level) + "_car" + std::to_string(c.car) + "_" + c.label +
           (c.check ? "_check" : "");
}

std::vector<Case> allCases() {
    struct Frames {
        const char* option;
        const char* label;
    };
    const Frames frames[] = {
        {"--frame-time 0.016666667", "60fps"},
        {"--frame-time 0.033333333", "30fps"},
        {"--frame-jitter 7", "irregular"},
    };
    std::vector<Case> cases;
    for (const Frames& f : frames) {
        for (int level = 1; level <= 5; ++level)
            for (int car = 1; car <= 2; ++car) cases.push_back({"primary", level, car, f.option, f.label});
        for (int level = 1; level <= 10; ++level) cases.push_back({"alternate", level, 1, f.option, f.label});
    }
    for (const Frames& f : {frames[1], frames[2]})
        for (int level = 1; level <= 5; ++level)
            for (int car = 1; car <= 2; ++car) cases.push_back({"primary", level, car, f.option, f.label, true});
    return cases;
}

class LevelView : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (const std::string why = e2e::whyWholeGameSkips(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_FALSE(folder_.path().empty());
        dir_ = folder_.path();
        // A player well into the game: every level open, and coins enough for the second bus.
        auto store = engine::Store::openFolder(dir_.string());
        store->SetInt("unlockBoxSelect", 6);
        store->SetInt("level", 11);
        store->SetInt("coin", 5000);
        // Check mode plays the furthest level it has unlocked: the one the case asks for.
        if (GetParam().check) store->SetInt("unlockCheckSelect", GetParam().level);
        store->commit();
    }
    e2e::SaveFolder folder_;
    fs::path dir_;
};

std::string lineStarting(const std::string& out, const std::string& prefix) {
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(prefix, 0) == 0) return l;
    return {};
}

/// The active camera had the player's vehicle in sight in at least 95% of the level's frames.
void checkSight(const std::string& out) {
    std::smatch m;
    static const std::regex sight(R"(view: line of sight ([0-9.]+)% of (\d+) frames)");
    const std::string sightLine = lineStarting(out, "view: line of sight");
    ASSERT_TRUE(std::regex_match(sightLine, m, sight)) << out;
    EXPECT_GE(std::stod(m[1]), 95.0) << sightLine;
    EXPECT_GT(std::stoi(m[2]), 100) << sightLine;
}

/// Every boarding hold the run reached showed the boarding camera.
void checkBoarding(const std::string& out, int level) {
    const std::string boarding = lineStarting(out, "view: boarding camera");
    EXPECT_EQ(boarding.find("off"), std::string::npos) << "level " << level << ": " << boarding;
    EXPECT_NE(boarding.find("on at doctors"), std::string::npos) << out;
}

TEST_P(LevelView, WonAsThePlayerSeesIt) {
    const Case& c = GetParam();
    const bool primary = std::string(c.flow) == "primary";
    const e2e::RunResult r = skybus(std::string("--autoplay --flow ") + c.flow + " --level " + std::to_string(c.level) +
                                    " --car " + std::to_string(c.car) + " " + c.frames +
                                    (c.check ? " --mode check" : "") + " --data-dir '" + dir_.string() + "'");
    const bool won = r.out.find("won level " + std::to_string(c.level) + " in") != std::string::npos;
    checkSight(r.out);
    if (primary) checkBoarding(r.out, c.level);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_TRUE(won) << r.out;
    if (primary) {
        EXPECT_EQ(lineStarting(r.out, "view: boarding camera"), "view: boarding camera on at doctors, on at patient")
            << r.out;
        EXPECT_NE(r.out.find("view: level " + std::to_string(c.level) + " with bus " + std::to_string(c.car - 1)),
                  std::string::npos)
            << r.out;
        if (c.level == 1) {
            const std::string hints = lineStarting(r.out, "view: hints ");
            for (const char* h : {"start", "fly", "drive"}) EXPECT_NE(hints.find(h), std::string::npos) << h << r.out;
        } else {
            EXPECT_EQ(lineStarting(r.out, "view: hints"), "") << r.out;
        }
        std::smatch m;
        static const std::regex held(R"(view: won level held the vehicle, moved ([0-9.]+) m in ([0-9.]+) s)");
        const std::string heldLine = lineStarting(r.out, "view: won level held");
        ASSERT_TRUE(std::regex_match(heldLine, m, held)) << r.out;
        EXPECT_LT(std::stod(m[1]), 0.05) << heldLine;
        EXPECT_GE(std::stod(m[2]), 15.0) << "watched past the last ring shot: " << heldLine;
    }
    if (c.check) {
        // Won at the finish, not at the hospital; the check mode's own count moved on.
        const std::string next = std::to_string(c.level + 1);
        EXPECT_NE(r.out.find("\nfinish\nwon level " + std::to_string(c.level) + " in"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\nhospital\n"), std::string::npos) << r.out;
        EXPECT_NE(lineStarting(r.out, "won level ").find(", unlockCheckSelect=" + next), std::string::npos) << r.out;
        auto store = engine::Store::openFolder(dir_.string());
        EXPECT_EQ(store->GetInt("unlockCheckSelect"), c.level + 1);
        EXPECT_EQ(store->GetInt("unlockBoxSelect"), 6) << "box progress untouched";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelView, ::testing::ValuesIn(allCases()), caseName);

} // namespace
