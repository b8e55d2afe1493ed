// The command line as players and tools use it: bad options and bad game data end with one
// clear message and a non-zero exit, never a crash; good runs exit 0.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/store/store.h"

namespace {

namespace fs = std::filesystem;

// Drives the built game binary through the shell and judges it from outside, by exit status and
// printed text. The tests share one runner that returns both as a pair, and a fixture that gives
// each test an emptied temporary folder for saves and, where needed, assets. Most tests walk a
// table of cases, planting a file or choosing arguments, running the binary and searching the text
// for a fragment. Two tests also open a store in this process to plant a save, so that store has
// to be gone before the binary starts.
struct Outcome {
    // Stays -1 when the process could not be started or did not exit normally, so such a run
    // matches neither 0 nor 2.
    int status = -1;
    std::string output; // stdout and stderr together
};

Outcome runSkybus(const std::string& args, const std::string& env = {}) {
    // env goes in front of the quoted binary, so it can hold variable assignments, a wrapper
    // command such as "timeout 60", or both. args is pasted in unquoted for the shell to split,
    // which is why callers put paths in single quotes.
    std::string cmd = env + " '" + SKYBUS_BINARY + "' " + args + " 2>&1";
    Outcome o;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return o;
    // The pipe is read until fread returns 0, that is to the end of the output, before pclose
    // waits; a child with much to say would otherwise block on a full pipe.
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) o.output.append(buf.data(), n);
    int raw = ::pclose(pipe);
    // A death by signal gives -1 here or, when the shell in between reports it, 128 plus the
    // signal number, such as 139 for a segmentation fault. Either way the status checks fail.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process get the same name, hence the removal before the folder is made.
        dir_ = fs::temp_directory_path() / ("skybus-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // An output stream does not create folders, so assets/ has to exist before write() puts a
        // build list there.
        fs::create_directories(dir_ / "assets/scenes");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the binary starts. Opening truncates, so a later case replaces the text of the one before.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    // Only names the folder and does not create it; tests that plant a save make it themselves.
    std::string data() const { return "--data-dir '" + (dir_ / "data").string() + "'"; }
    std::string assetsEnv() const { return "SKYBUS_ASSETS='" + (dir_ / "assets").string() + "'"; }
    fs::path dir_;
};

TEST_F(CommandLine, AHeadlessRunOfTheShippedGameExitsCleanly) {
    Outcome o = runSkybus("--headless --frames 30 " + data());
    EXPECT_EQ(o.status, 0) << o.output;
    // The output includes stderr, so an error that is merely logged fails the test even when the
    // exit status is 0.
    EXPECT_EQ(o.output.find("error"), std::string::npos) << o.output;
}

TEST_F(CommandLine, BadOptionsAreOneMessageAndExitTwo) {
    // | arguments                        | the message names |
    struct Case {
        // The shell sees this text as it stands, so the '' in the last row reaches the program as
        // an empty argument.
        const char* args;
        const char* mentions;
    };
    const Case cases[] = {
        {"--headless --frames abc", "--frames"},
        {"--headless --frames -3", "--frames"},
        {"--headless --frame-time 0", "--frame-time"},
        {"--frame-stats many", "--frame-stats"},
        {"--headless --flow sideways", "--flow"},
        {"--headless --scene 99 --frames 1", "99"},
        {"--headless --scene Nowhere --frames 1", "Nowhere"},
        {"--headless --scenario /nonexistent/case.json", "case.json"},
        {"--headless --autoplay --mode race", "--mode"},
        {"--headless --autoplay --flow alternate --mode check", "--mode"}, // the alternate flow has no modes
        {"--bogus", "--bogus"},
        {"--headless --frames 1 --data-dir ''", "--data-dir needs a folder"}, // was the player's own saves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // data() comes after the case's own arguments. In the last row the option is therefore
        // given twice, and the empty first value must still be refused although a good one
        // follows.
        Outcome o = runSkybus(std::string(c.args) + " " + data());
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find(c.mentions), std::string::npos) << o.output;
    }
}

TEST_F(CommandLine, ASaveFromANewerVersionStopsEveryFrontEndAndIsLeftUntouched) {
    const fs::path folder = dir_ / "data";
    fs::create_directories(folder);
    const std::string db = (folder / "progress.db").string();
    {
        // The enclosing braces end the store's life before SQLite opens the same file directly.
        // The commit is asserted because the rest of the test needs a real save on disk.
        auto store = engine::Store::openFolder(folder.string());
        store->SetInt("coin", 4200);
        ASSERT_TRUE(store->commit());
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // user_version is an integer SQLite keeps in the database header for the application's use.
    // Setting it to 7 makes a save above 1, the highest version named in the expected message,
    // while its tables stay as the store wrote them.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the bytes are taken, so that the comparison and the folder listing below see a
    // finished file with no open connection.
    sqlite3_close(raw);
    // Reads the file afresh on each call and in binary mode, so the comparison covers the header
    // as well as the contents.
    auto bytes = [&] {
        std::ifstream in(db, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    // Both ways of running use the same folder in turn, so the second run also meets whatever the
    // first one left there.
    for (const char* args : {"--headless --frames 3", "--headless --autoplay --level 1"}) {
        SCOPED_TRACE(args);
        Outcome o = runSkybus(std::string(args) + " " + data());
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find("newer version of the game (save version 7; this version reads up to 1)"),
                  std::string::npos)
            << o.output;
        EXPECT_EQ(bytes(), before) << "the newer save is left as it was";
    }
    // Listing the folder catches what the byte comparison cannot: a backup copy, a SQLite journal
    // or a fresh save under another name would add an entry. With one name expected, the order of
    // the listing does not matter.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"progress.db"}) << "nothing moved aside, nothing created";
}

TEST_F(CommandLine, BadBuildListsNameTheFileAndThePlace) {
    // | build list text                                          | the message names |
    struct Case {
        const char* text;
        const char* mentions;
    };
    // The rows get further into the reading one by one: text that does not parse, an entry without
    // a file, and an entry whose file is absent. The last row is valid JSON with an array where
    // the others have an object, and the message must name the build list itself.
    const Case cases[] = {
        {"{\"scenes\": [", "not valid JSON"},
        {"{\"scenes\": [{\"name\": \"Loading\"}]}", "scenes[0]"},
        {"{\"scenes\": [{\"name\": \"Loading\", \"file\": \"scenes/missing.json\"}]}", "missing.json"},
        {"[]", "primary.build.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write("assets/primary.build.json", c.text);
        // assetsEnv() points the binary at the test's own assets folder; without it the planted
        // build list would not be the one under test.
        Outcome o = runSkybus("--headless --frames 5 " + data(), assetsEnv());
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find(c.mentions), std::string::npos) << o.output;
    }
}

TEST_F(CommandLine, NumbersOutOfRangeAreOneMessageAndExitTwo) {
    // | arguments                                   | the message names |
    struct Case {
        const char* args;
        const char* mentions;
    };
    // Some values are picked for what a narrowing would make of them: 4294967297 is 2^32 + 1,
    // which cut to 32 bits is 1, a valid level. 3000 seconds at 0.001 a frame is 3,000,000 frames,
    // more than the 2000001 refused further down, though neither number is refused for its own
    // sake.
    const Case cases[] = {
        {"--headless --seconds 1e300", "--seconds"},        // was a float-to-integer overflow
        {"--headless --frame-time 1e-300", "--frame-time"}, // was 0 s a frame, for ever
        {"--headless --frame-time 0.0009", "--frame-time"},
        {"--headless --frame-time 1.5", "--frame-time"},
        {"--headless --seconds 3000 --frame-time 0.001", "--seconds"}, // too many frames together
        {"--headless --frames 99999999999999999999", "--frames"},
        {"--headless --frames 2000001", "--frames"},
        {"--headless --autoplay --level 4294967297", "--level"}, // was level 1
        {"--headless --autoplay --level 0", "--level"},
        {"--headless --autoplay --level -1", "--level"},
        {"--frame-stats 1e3", "--frame-stats"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = runSkybus(std::string(c.args) + " " + data());
        EXPECT_EQ(o.status, 2) << o.output;
        // rfind with position 0 can match only at the very start, so this demands that the output
        // begins with the prefix; anything printed earlier fails it.
        EXPECT_EQ(o.output.rfind("skybus: ", 0), 0u) << o.output;
        // Cuts the output at its first newline, so the option must be named in that first line.
        // With no newline, find returns npos and substr keeps the whole text.
        EXPECT_NE(o.output.substr(0, o.output.find('\n')).find(c.mentions), std::string::npos) << o.output;
    }
    // The edges themselves are fine.
    Outcome o = runSkybus("--headless --frame-time 0.001 --seconds 0.05 " + data());
    EXPECT_EQ(o.status, 0) << o.output;
    // 0.05 s at 0.001 s a frame is 50 frames. The count shows that the smallest frame time was
    // used as given and that the division did not lose or gain a frame.
    EXPECT_NE(o.output.find("headless: 50 frames"), std::string::npos) << o.output;
}

TEST_F(CommandLine, RecordingsAndScenariosRangeCheckTheirNumbers) {
    // | file                                              | text                              | says     |
    struct Case {
        const char* file;
        const char* text;
        const char* mentions;
    };
    const Case cases[] = {
        {"run.txt", "skybus-recording 1\nend 100000000\n", "run.txt:2: end"}, // was hours of stepping
        {"run.txt", "skybus-recording 1\nframe-time 1e-300\nend 10\n", "run.txt:2: frame-time"},
        {"run.txt", "skybus-recording 1\n3 press Jump\nend 10\n", "no control 'Jump'"},
        {"run.txt", "skybus-recording 1\n3 axis Roll Sideways 0.5\nend 10\n", "run.txt:2: axis"},
        {"run.txt", "skybus-recording 1\n99999999999999999999 press Gas\nend 10\n", "run.txt:2"},
        {"case.json", "{\"steps\": [{\"load\": 4294967296}]}", "build index 4294967296"}, // was scene 0
        {"case.json", "{\"frameTime\": 1e-300, \"steps\": []}", "frameTime"},
        {"case.json", "{\"steps\": [{\"frames\": 1, \"dt\": 1e-300}]}", "dt"},
        {"case.json", "{\"steps\": [{\"pointer\": {\"x\": 1e300, \"y\": 0}}]}", "pointer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.file, c.text);
        const std::string path = (dir_ / c.file).string();
        // The file name alone decides which option reads the file, so a new row has to use run.txt
        // for a recording and another name for a scenario.
        const bool recording = std::string(c.file) == "run.txt";
        Outcome o = runSkybus((recording ? "--headless --replay '" : "--headless --scenario '") + path + "' " + data());
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find(c.mentions), std::string::npos) << o.output;
    }
}

// Every file the game reads answers a directory, a FIFO, a vanished or an unreadable file with one
// line naming it, never a crash or a hang; the player's progress stays as it was.
TEST_F(CommandLine, FilesThatAreNotFilesAreOneLineAndProgressIsKept) {
    enum class Bad { Directory, Fifo, Vanished, Unreadable };
    struct Reader {
        const char* name;
        const char* file; // under the test folder
        // "{}" stands for the path of the bad file. Rows without it have the file in a place the
        // game looks by itself, found through SKYBUS_ASSETS or --data-dir.
        const char* args; // run with the file in place
        int status;       // what the run exits with
    };
    // | reader       | its file                       | run                                       | exit |
    const Reader readers[] = {
        {"scenario", "case.json", "--headless --scenario '{}'", 2},
        {"recording", "run.txt", "--headless --replay '{}'", 2},
        {"build list", "assets/primary.build.json", "--headless --frames 5", 2},
        {"save", "data/progress.db", "--headless --frames 5", 0}, // runs on, in memory
    };
    const std::pair<Bad, const char*> kinds[] = {{Bad::Directory, "is a directory"},
                                                 {Bad::Fifo, "not a regular file"},
                                                 {Bad::Vanished, "not found"},
                                                 {Bad::Unreadable, "Permission denied"}};
    // Four readers by four kinds give 16 pairs. The save skips Vanished, which leaves 15, and a
    // run as root also skips the four Unreadable ones.
    for (const Reader& r : readers)
        for (const auto& [bad, says] : kinds) {
            SCOPED_TRACE(std::string(r.name) + " / " + says);
            const bool save = std::string(r.name) == "save";
            if (bad == Bad::Unreadable && ::geteuid() == 0) continue; // root reads everything
            if (save && bad == Bad::Vanished) continue;               // a missing save is a fresh start
            // Starts every pair with an empty data folder, so that a coin value found afterwards
            // was planted in this round.
            fs::remove_all(dir_ / "data");
            fs::create_directories(dir_ / "data");
            if (!save) {
                auto progress = engine::Store::openFolder((dir_ / "data").string());
                // The store goes out of scope at the end of this block, before the binary opens
                // the save. The check at the end of the loop relies on the value having been
                // written by then.
                progress->SetInt("coin", 4321);
            }
            const fs::path p = dir_ / r.file;
            fs::remove_all(p);
            switch (bad) {
            case Bad::Directory: fs::create_directories(p); break;
            case Bad::Fifo: ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); break;
            // A symlink to a target that is not there: the name shows up in the folder, yet
            // opening it fails as not found.
            case Bad::Vanished: fs::create_symlink(dir_ / "gone.json", p); break;
            case Bad::Unreadable:
                write(r.file, "{}");
                // Taking away the permissions does not hinder the cleanup below, since deleting a
                // file needs write access to its folder and not to the file.
                fs::permissions(p, fs::perms::none);
                break;
            }
            std::string args = r.args;
            if (auto at = args.find("{}"); at != std::string::npos) args.replace(at, 2, p.string());
            // A hang (SQLite and streams wait for ever on a FIFO) ends as a failure, not a stuck suite.
            const std::string env = (std::string(r.name) == "build list" ? assetsEnv() : std::string()) + " timeout 60";
            Outcome o = runSkybus(args + " " + data(), env);
            fs::remove_all(p);
            EXPECT_EQ(o.status, r.status) << o.output;
            int naming = 0;
            // Counts the occurrences by searching on from one past the last hit. Exactly one is
            // wanted: zero means the cause was not given, two that it was reported twice.
            for (size_t at = 0; (at = o.output.find(says, at)) != std::string::npos; ++at) ++naming;
            EXPECT_EQ(naming, 1) << o.output;
            EXPECT_NE(o.output.find(p.string()), std::string::npos) << o.output;
            if (!save) {
                // Opens the save again after the run has ended; 4321 shows that failing on another
                // file neither reset nor replaced the progress.
                EXPECT_EQ(engine::Store::openFolder((dir_ / "data").string())->GetInt("coin"), 4321);
            }
        }
}

} // namespace
