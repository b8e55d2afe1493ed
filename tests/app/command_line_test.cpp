// The command line as players and tools use it: bad options and bad game data end with one
// clear message and a non-zero exit, never a crash; good runs exit 0.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

Outcome runSkybus(const std::string& args, const std::string& env = {}) {
    std::string cmd = env + " '" + SKYBUS_BINARY + "' " + args + " 2>&1";
    Outcome o;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return o;
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) o.output.append(buf.data(), n);
    int raw = ::pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skybus-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "assets/scenes");
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    std::string data() const { return "--data-dir '" + (dir_ / "data").string() + "'"; }
    std::string assetsEnv() const { return "SKYBUS_ASSETS='" + (dir_ / "assets").string() + "'"; }
    fs::path dir_;
};

TEST_F(CommandLine, AHeadlessRunOfTheShippedGameExitsCleanly) {
    Outcome o = runSkybus("--headless --frames 30 " + data());
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(o.output.find("error"), std::string::npos) << o.output;
}

TEST_F(CommandLine, BadOptionsAreOneMessageAndExitTwo) {
    // | arguments                        | the message names |
    struct Case {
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
        {"--bogus", "--bogus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = runSkybus(std::string(c.args) + " " + data());
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find(c.mentions), std::string::npos) << o.output;
    }
}

TEST_F(CommandLine, BadBuildListsNameTheFileAndThePlace) {
    // | build list text                                          | the message names |
    struct Case {
        const char* text;
        const char* mentions;
    };
    const Case cases[] = {
        {"{\"scenes\": [", "not valid JSON"},
        {"{\"scenes\": [{\"name\": \"Loading\"}]}", "scenes[0]"},
        {"{\"scenes\": [{\"name\": \"Loading\", \"file\": \"scenes/missing.json\"}]}", "missing.json"},
        {"[]", "primary.build.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write("assets/primary.build.json", c.text);
        Outcome o = runSkybus("--headless --frames 5 " + data(), assetsEnv());
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find(c.mentions), std::string::npos) << o.output;
    }
}

} // namespace
