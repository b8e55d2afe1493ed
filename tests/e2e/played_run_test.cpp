// A run played as a person plays it in the window or the browser, recorded and shared: the bot
// plays level 1 as a phone's player (`--autoplay --as-player`: irregular frame times, the devices'
// events through the window's own input code, tilt readings, the page hidden and shown, and a
// finger on SAVE REPLAY once the won panel is up, past the full-screen ad it closes first); the
// file it saves replays to the state hash the run had. Also: the bot's committed recordings
// (version 1) still replay, a played run's file refuses what it cannot play, and the file's name
// is the game's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/headless_run.h"

namespace {

namespace fs = std::filesystem;

std::string hashPrinted(const std::string& out) {
    std::smatch m;
    static const std::regex line("state hash: ([0-9a-f]{16})");
    return std::regex_search(out, m, line) ? m[1].str() : std::string();
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The recording's lines of one kind ("<frame> <kind> ...").
std::vector<std::string> linesOf(const std::string& text, const std::string& kind) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    const std::regex form("^\\d+ " + kind + "( .*)?$");
    while (std::getline(in, line))
        if (std::regex_match(line, form)) out.push_back(line);
    return out;
}

struct PlayedCase {
    const char* flow;
    int car;
    long seed;
    const char* name; ///< the file's name up to its date and time
};

class PlayedRun : public ::testing::TestWithParam<PlayedCase> {};

TEST_P(PlayedRun, SavedFromTheWonPanelReplaysToTheSameHash) {
    if (const std::string why = e2e::whyWholeGameSkips(); !why.empty()) GTEST_SKIP() << why;
    const PlayedCase& c = GetParam();
    e2e::SaveFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const e2e::RunResult played =
        e2e::skybus("--autoplay --as-player '" + folder.path().string() + "' --flow " + c.flow + " --level 1 --car " +
                    std::to_string(c.car) + " --frame-jitter " + std::to_string(c.seed));
    ASSERT_EQ(played.exitCode, 0) << played.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(played.out, m,
                                  std::regex("replay saved: (\\S+) \\((\\d+) frames, state hash: ([0-9a-f]{16})\\)")))
        << played.out;
    const fs::path file = m[1].str();
    const std::string hash = m[3].str();
    // A name the game makes: flow, track, level, vehicle, date and time, in the save folder's replays/.
    EXPECT_EQ(file.parent_path(), folder.path() / "replays");
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(std::string(c.name) + "\\d{8}-\\d{6}\\.txt")))
        << file;

    const std::string text = readText(file);
    EXPECT_NE(text.find("\nskybus-recording 2\n"), std::string::npos);
    EXPECT_NE(text.find("\ncan-quit 0\n"), std::string::npos); // a phone's browser: no exit buttons
    EXPECT_NE(text.find("# state hash: " + hash + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nend " + m[2].str() + "\n"), std::string::npos);
    // The devices' writes are in it beside the bot's controls and taps.
    for (const char* kind :
         {"touch", "pointer", "delta", "tilt", "screen", "release-all", "hold-ads", "device", "press", "tap", "times"})
        EXPECT_FALSE(linesOf(text, kind).empty()) << "no " << kind << " line";
    // The mouse's place is kept once a frame, however often it moved.
    std::set<std::string> frames;
    for (const std::string& l : linesOf(text, "pointer"))
        EXPECT_TRUE(frames.insert(l.substr(0, l.find(' '))).second) << "twice in a frame: " << l;

    const e2e::RunResult replay = e2e::skybus("--replay '" + file.string() + "'");
    EXPECT_EQ(replay.exitCode, 0) << replay.out;
    EXPECT_EQ(hashPrinted(replay.out), hash) << replay.out;
    EXPECT_NE(replay.out.find("replay done"), std::string::npos) << replay.out;
    EXPECT_NE(replay.out.find("won 1 of 1"), std::string::npos) << replay.out;

    // The frame times are part of the run: the same inputs at one steady frame time end elsewhere.
    std::istringstream in(text);
    std::ostringstream steady;
    std::string line;
    while (std::getline(in, line)) {
        if (std::regex_match(line, std::regex("\\d+ times( \\d+)+")))
            line = std::regex_replace(line, std::regex(" \\d+"), " 16667", std::regex_constants::format_default);
        steady << line << '\n';
    }
    const fs::path steadyFile = folder.path() / "steady.txt";
    std::ofstream(steadyFile) << steady.str();
    const e2e::RunResult again = e2e::skybus("--replay '" + steadyFile.string() + "'");
    EXPECT_NE(hashPrinted(again.out), "") << again.out;
    EXPECT_NE(hashPrinted(again.out), hash) << again.out;
}

// flow          car  frame-time seed  the file's name
INSTANTIATE_TEST_SUITE_P(Flows, PlayedRun,
                         ::testing::Values(PlayedCase{"primary", 1, 7, "primary-rescue-level1-bus1-"},
                                           PlayedCase{"alternate", 1, 11, "alternate-career-level1-car1-"}),
                         [](const auto& info) { return std::string(info.param.flow); });

// The bot's recordings in the repository (version 1) replay as they always did: every input
// taken, the level won.
TEST(Recordings, TheBotsCommittedRecordingsStillReplay) {
    if (const std::string why = e2e::whyWholeGameSkips(); !why.empty()) GTEST_SKIP() << why;
    for (const char* name : {"primary_level1.txt", "alternate_level1.txt"}) {
        const std::string file = std::string(SKYBUS_TESTS_DIR) + "/web/recordings/" + name;
        const e2e::RunResult r = e2e::skybus("--replay '" + file + "'");
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.out;
        EXPECT_NE(r.out.find("replay done"), std::string::npos) << name << ": " << r.out;
        EXPECT_NE(r.out.find("won 1 of 1"), std::string::npos) << name << ": " << r.out;
    }
}

// Every kind of line a played run holds is read and played (names with spaces too).
TEST(Recordings, EveryLineOfAPlayedRunIsTaken) {
    e2e::SaveFolder folder;
    const fs::path file = folder.path() / "every.txt";
    std::ofstream(file)
        << "skybus-recording 2\nflow alternate\nframe-time 0x1.1111111111111p-6\ncan-quit 0\n"
           "store coin 12\n"
           "0 times 9000 12000 16667 50000\n"
           "0 screen 2532 1170 3 132 132 0 60\n0 device controller\n"
           "1 press Brake\n1 axis SteeringWheel Horizontal 0.100000001\n"
           "2 named -1 Horizontal\n2 delta 0.333333343 Mouse ScrollWheel\n2 pointer 1234.56787 0.1\n"
           "3 mouse 2 1\n3 touch 5 1e-07 719.999023 1\n3 release-all\n"
           "3 tilt 0.300000012 -0.699999988 0.648000002 270\n3 close-top\n3 hold-ads 1\n3 release Brake\n"
           "3 data 0.25\n"
           "end 4\n";
    const e2e::RunResult r = e2e::skybus("--replay '" + file.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("replay done: 4 frames, 15 inputs"), std::string::npos) << r.out;
}

// A browser session's loading screen waited for the rest of the data: its replay waits as long,
// wherever it is played (a desktop has all the data at once), and goes on as the run did.
TEST(Recordings, ThePageDataArrivingLateIsPartOfTheRun) {
    e2e::SaveFolder folder;
    // The session's start as the tape writes it, `frames` frames of 1/60 s, the data lines given.
    const auto play = [&](long frames, const std::vector<std::pair<long, const char*>>& data) {
        std::ostringstream s;
        s << "skybus-recording 2\nflow primary\nframe-time 0x1.1111111111111p-6\ncan-quit 0\n";
        for (long f = 0; f < frames; f += 60) {
            s << f << " times";
            for (long i = f; i < std::min(frames, f + 60); ++i) s << " 16667";
            s << '\n';
            for (const auto& [at, share] : data)
                if (at >= f && at < f + 60) s << at << " data " << share << '\n';
        }
        s << "end " << frames << '\n';
        const fs::path file = folder.path() / "data.txt";
        std::ofstream(file) << s.str();
        const e2e::RunResult r = e2e::skybus("--replay '" + file.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        const size_t at = r.out.find("state hash: ");
        return at == std::string::npos ? std::string() : r.out.substr(at + 12, 16);
    };
    // 8 s: the loading screen's 6 s are up, so with all the data the main menu is open.
    const std::string menu = play(480, {});
    const std::string held = play(480, {{0, "0.4"}});
    EXPECT_NE(held, menu) << "the loading screen left before the data was in";
    // The data in at 7.5 s: the menu opens then, as it does for a session that had it all.
    EXPECT_EQ(play(600, {{0, "0.4"}, {450, "1"}}), play(600, {}));
}

// What a recording cannot be: refused with its file and line, never half played.
TEST(Recordings, BadLinesAreRefusedWithTheirPlace) {
    struct Case {
        const char* body;
        const char* says;
    };
    const Case cases[] = {
        {"skybus-recording 3\nend 0\n", "bad.txt:1: not a recording"},
        {"skybus-recording 1\n0 touch 1 10 10 1\nend 1\n", "bad.txt:2: unknown input 'touch'"}, // not in a bot's file
        {"skybus-recording 1\n0 press Jump\nend 1\n", "bad.txt:2: press: no control 'Jump'"},
        {"skybus-recording 2\n0 times 16667 16667\nend 3\n", "bad.txt: 2 frame times for 3 frames"},
        {"skybus-recording 2\n0 times 16667\n0 times 16667\nend 2\n", "bad.txt:3: times must go on from frame 1"},
        {"skybus-recording 2\n0 times 2000000\nend 1\n", "bad.txt:2: times are whole microseconds"},
        {"skybus-recording 2\n0 times 1\n0 touch -1 10 10 1\nend 1\n", "bad.txt:3: touch needs"},
        {"skybus-recording 2\n0 times 1\n0 touch 1 10 nan 1\nend 1\n", "bad.txt:3: touch needs"},
        {"skybus-recording 2\n0 times 1\n0 mouse 3 1\nend 1\n", "bad.txt:3: mouse needs"},
        {"skybus-recording 2\n0 times 1\n0 screen 0 720 2 0 0 0 0\nend 1\n", "bad.txt:3: screen needs"},
        {"skybus-recording 2\n0 times 1\n0 device pen\nend 1\n", "bad.txt:3: device must be"},
        {"skybus-recording 2\n0 times 1\n0 delta 1e9 Mouse X\nend 1\n", "bad.txt:3: delta needs"},
        {"skybus-recording 2\n0 times 1\n0 hold-ads 2\nend 1\n", "bad.txt:3: hold-ads needs"},
        {"skybus-recording 2\n0 times 1\n0 data 1.5\nend 1\n", "bad.txt:3: data needs"},
        {"skybus-recording 2\ncan-quit maybe\nend 0\n", "bad.txt:2: can-quit needs"},
    };
    e2e::SaveFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const fs::path file = folder.path() / "bad.txt";
        std::ofstream(file) << c.body;
        const e2e::RunResult r = e2e::skybus("--replay '" + file.string() + "'");
        EXPECT_EQ(r.exitCode, 2) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

} // namespace
