// The scenario runner, run as players' tools run it: the real binary, a scenario file, its
// output lines and exit status.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Runs scenario files through the real binary and reads the results back as data. The fixture
// writes a scenario beside a copy of the test scene, starts the binary headless and returns its
// exit status, its stdout parsed line by line, and its stderr. Most expectations sit inside the
// scenarios, so a status of 0 already means they held, 1 means an expectation or a scene load
// failed, and 2 that the scenario could not be carried out. Steps are numbered from 1, which the
// checks on reported step numbers depend on.
struct RunResult {
    int status = -1;
    std::vector<Json> lines; // stdout, one JSON object per line
    std::string err;         // stderr
};

class ScenarioRunner : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests apart even when they run at the same time.
        dir_ = fs::temp_directory_path() / ("skybus-runner-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Scenarios name the scene simply as runner.json, so a copy has to lie in the same folder.
        // Working on a copy also keeps the source tree as it is.
        fs::copy_file(fs::path(SKYBUS_TESTS_DIR) / "app/scenes/runner.json", dir_ / "runner.json");
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Writes `scenario` next to the test scene and runs it headless.
    RunResult run(const Json& scenario, const std::string& text = {}) {
        fs::path file = dir_ / "case.json";
        // A non-empty text is written as it stands in place of the JSON value, which allows
        // scenarios that are not valid JSON. The temporary stream closes here, before the binary
        // reads the file.
        std::ofstream(file) << (text.empty() ? scenario.dump(2) : text);
        fs::path errFile = dir_ / "stderr.txt";
        // stderr goes to a file of its own, which leaves stdout with nothing but result lines and
        // only one pipe to drain.
        std::string cmd = std::string("'") + SKYBUS_BINARY + "' --headless --scenario '" + file.string() +
                          "' --data-dir '" + (dir_ / "data").string() + "' 2>'" + errFile.string() + "'";
        RunResult r;
        FILE* pipe = ::popen(cmd.c_str(), "r");
        if (!pipe) return r;
        std::string out;
        std::array<char, 4096> buf{};
        while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
        int raw = ::pclose(pipe);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::istringstream lines(out);
        // Json::parse throws on a line that is not JSON, so a stray print on stdout fails the test
        // and is not passed over.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) r.lines.push_back(Json::parse(line));
        // Read after pclose has waited for the process, so the file is complete.
        std::ifstream e(errFile);
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        return r;
    }

    /// A scenario on the test scene: load it, one frame, then `steps`.
    static Json onScene(std::vector<Json> steps) {
        // The load and the frame take step numbers 1 and 2, so the first step handed in is step 3.
        Json all = Json::array({Json{{"load", {{"file", "runner.json"}}}}, Json{{"frames", 1}}});
        for (auto& s : steps) all.push_back(std::move(s));
        return Json{{"steps", all}};
    }

    fs::path dir_;
};

TEST_F(ScenarioRunner, PassingAndFailingExpectationsSetTheExitStatusAndTheSummary) {
    RunResult ok = run(onScene({Json::parse(R"({"expect": {"texts": {"Canvas/Label": "idle"}}})")}));
    ASSERT_EQ(ok.status, 0) << ok.err;
    // One line for the expect step and one for the summary, which comes last; the load and the
    // frame print nothing when they succeed.
    ASSERT_EQ(ok.lines.size(), 2u);
    EXPECT_EQ(ok.lines[0].at("expect"), "passed");
    EXPECT_EQ(ok.lines[1].at("passed"), 1);
    EXPECT_EQ(ok.lines[1].at("failed"), 0);

    RunResult bad = run(onScene({Json::parse(R"({"expect": {"texts": {"Canvas/Label": "busy"}}})")}));
    // Status 1 marks an expectation that did not hold, apart from the 2 of a scenario that cannot
    // be run.
    ASSERT_EQ(bad.status, 1) << bad.err;
    // The mismatch gives both values, so a reader of the output sees what the scene really held.
    const Json& m = bad.lines[0].at("mismatches").at(0);
    EXPECT_EQ(m.at("expected"), "busy");
    EXPECT_EQ(m.at("actual"), "idle");
    EXPECT_EQ(bad.lines.back().at("failed"), 1);
}

TEST_F(ScenarioRunner, ClicksActOnlyOnReachableInteractableButtons) {
    // | button        | why it does or does not act |
    struct Case {
        const char* button;
        const char* text;
    };
    // "idle" is the label's text before a click. A click on a locked or hidden button leaves it
    // alone, and the run still exits 0: such a click is no error, unlike one on a name that is not
    // in the scene.
    const Case cases[] = {
        {"Canvas/Locked", "idle"},    // not interactable
        {"Canvas/Hidden/Go", "idle"}, // parent inactive
        {"Canvas/Go", "clicked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The check travels inside the scenario, right after the click and with no frame between,
        // so the click must take effect at once.
        Json expect = {{"expect", {{"texts", {{"Canvas/Label", c.text}}}}}};
        RunResult r = run(onScene({Json{{"click", c.button}}, expect}));
        EXPECT_EQ(r.status, 0) << r.err << (r.lines.empty() ? "" : r.lines[0].dump());
    }
}

TEST_F(ScenarioRunner, PhysicsRunsFrameByFrameAndDumpsReadTheWorld) {
    // 3 seconds at 0.02 a frame are 150 frames, time enough for the crate to fall from a height of
    // 3 and come to rest. The dumps before and after frame the fall.
    RunResult r = run(onScene({
        Json::parse(R"({"dump": {"objects": ["Crate"], "scene": true, "time": true}})"),
        Json::parse(R"({"seconds": 3, "dt": 0.02})"),
        Json::parse(R"({"dump": {"objects": ["tag:Player"],
                                  "fields": [{"object": "Crate", "component": "Rigidbody", "field": "mass"}]}})"),
    }));
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the dumps print a line here; the seconds step is silent, so the second dump is at index
    // 1.
    const Json& before = r.lines.at(0).at("dump");
    // The tolerance of 0.1 leaves room for the little the crate may have moved in the one frame
    // already run.
    EXPECT_NEAR(before.at("objects").at("Crate").at("position")[1].get<double>(), 3.0, 0.1);
    EXPECT_EQ(before.at("objects").at("Crate").at("activeSelf"), true);
    EXPECT_EQ(before.at("time").at("frame"), 1); // the load arrives at the start of the one frame run
    const Json& after = r.lines.at(1).at("dump");
    // Fallen onto the floor: its centre rests half a metre up.
    EXPECT_NEAR(after.at("objects").at("tag:Player").at("position")[1].get<double>(), 0.5, 0.05);
    // The key is put together from object, component and field, and must match the names in the
    // dump request.
    EXPECT_NEAR(after.at("fields").at("Crate:Rigidbody.mass").get<double>(), 10.0, 1e-6);
}

TEST_F(ScenarioRunner, StoreAndStaticsStartFreshThenTakeTheScenarioValues) {
    // The first expect sees the values given at the top of the scenario, the last one those set by
    // the steps between. "never" is a key nobody writes, and null is how a scenario says that it
    // is absent.
    Json s = onScene({
        Json::parse(R"({"expect": {"store": {"coin": 490, "never": null}, "statics": {"LevelSelection.Levels": 3}}})"),
        Json::parse(R"({"setStore": {"coin": 10}})"),
        Json::parse(R"({"setStatic": {"LevelSelection.Levels": 5}})"),
        Json::parse(R"({"expect": {"store": {"coin": 10}, "statics": {"LevelSelection.Levels": 5}}})"),
    });
    // These stand beside "steps" and not among them, so they are in place before step 1 runs.
    s["store"] = {{"coin", 490}};
    s["statics"] = {{"LevelSelection.Levels", 3}};
    RunResult first = run(s);
    EXPECT_EQ(first.status, 0) << first.err << first.lines[0].dump();
    // A second run keeps no state of the first beyond the store folder it was given.
    RunResult second = run(onScene({Json::parse(R"({"expect": {"statics": {"LevelSelection.Levels": 0}}})")}));
    EXPECT_EQ(second.status, 0) << second.err << second.lines[0].dump();
}

TEST_F(ScenarioRunner, SetMoveActivateAndCallChangeTheScene) {
    // The order matters: the crate is made kinematic before it is moved, or gravity would pull it
    // from height 6 during the second that follows. Activating Canvas/Hidden is checked through
    // its child Go, whose activeInHierarchy depends on the parent.
    RunResult r = run(onScene({
        Json::parse(R"({"set": {"object": "Crate", "component": "Rigidbody", "field": "isKinematic", "value": true}})"),
        Json::parse(R"({"move": {"object": "Crate", "position": [4, 6, 0], "euler": [0, 90, 0]}})"),
        Json::parse(R"({"activate": {"object": "Canvas/Hidden", "value": true}})"),
        Json::parse(
            R"({"call": {"object": "Canvas/Label", "component": "Text", "method": "setText", "arg": "called"}})"),
        Json::parse(R"({"seconds": 1})"),
        Json::parse(R"({"expect": {"objects": {"Crate": {"position": [4, 6, 0], "euler": [0, 90, 0]},
                                               "Canvas/Hidden/Go": {"activeInHierarchy": true}},
                                   "texts": {"Canvas/Label": "called"}, "tolerance": 0.01}})"),
    }));
    EXPECT_EQ(r.status, 0) << r.err << (r.lines.empty() ? "" : r.lines[0].dump());
}

TEST_F(ScenarioRunner, TriggerAndCollisionStepsNeedColliders) {
    // Each of the three contact steps is sent directly, with no need for the objects to touch in
    // the scene.
    RunResult ok = run(onScene({
        Json::parse(R"({"triggerEnter": {"trigger": "Zone", "other": "Crate"}})"),
        Json::parse(R"({"triggerExit": {"trigger": "Zone", "other": "Crate"}})"),
        Json::parse(R"({"collision": {"object": "Crate", "other": "Floor"}})"),
    }));
    EXPECT_EQ(ok.status, 0) << ok.err;
    // Bare is in the scene but cannot serve as a trigger, so the scenario stops with status 2 and
    // a message on stderr, not with a failed expectation.
    RunResult bad = run(onScene({Json::parse(R"({"triggerEnter": {"trigger": "Bare", "other": "Crate"}})")}));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("Bare"), std::string::npos) << bad.err;
}

TEST_F(ScenarioRunner, AFailedLoadIsItsOwnFailureWithTheLoadersMessage) {
    // The file is valid JSON; only the component type is unknown, so the failure comes from
    // building the scene and not from parsing the text.
    std::ofstream(dir_ / "broken.json") << R"({"objects": [{"name": "Odd", "components": [{"type": "NoSuchType"}]}]})";
    RunResult r = run(Json::parse(R"({"steps": [
        {"load": {"file": "runner.json"}}, {"frames": 1},
        {"load": {"file": "broken.json"}}, {"frames": 2},
        {"expect": {"texts": {"Canvas/Label": "idle"}}}]})"));
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_EQ(r.lines.size(), 2u) << "the steps after the failed load do not run";
    // Counted from 1: the load, the frame, then the load that fails. The report names the load,
    // not the frames step in which it would have arrived.
    EXPECT_EQ(r.lines[0].at("step"), 3);
    EXPECT_EQ(r.lines[0].at("load"), "failed");
    const std::string error = r.lines[0].at("error").get<std::string>();
    EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find("NoSuchType"), std::string::npos) << error;
    EXPECT_EQ(r.lines[1].at("failed"), 1);
    // The label would still read "idle" in the old scene, so an expect that ran after the failed
    // load would pass and hide the failure. Zero passed shows that it was not reached.
    EXPECT_EQ(r.lines[1].at("passed"), 0);

    // A load that arrives goes on as before.
    RunResult ok = run(Json::parse(R"({"steps": [{"load": {"file": "runner.json"}}, {"frames": 1},
        {"expect": {"texts": {"Canvas/Label": "idle"}}}]})"));
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST_F(ScenarioRunner, AFailedLoadFailsWhateverStepFollowsIt) {
    std::ofstream(dir_ / "broken.json") << R"({"objects": [{"name": "Odd", "components": [{"type": "NoSuchType"}]}]})";
    // | what follows the failed load (step 3)           | output lines before the summary |
    struct Case {
        std::string after;
        size_t linesBefore;
    };
    // Each text is pasted in straight after step 3, hence the leading comma. The empty one leaves
    // the failed load as the last step, with no later frame to bring the failure out; the others
    // would act on the old scene or start a new load.
    const std::vector<Case> cases = {
        {"", 1}, // the last step
        {R"(, {"expect": {"texts": {"Canvas/Label": "idle"}}})", 1},
        {R"(, {"dump": {"objects": ["Canvas/Label"]}})", 1},
        {R"(, {"click": "Canvas/Go"})", 1},
        {R"(, {"load": {"file": "runner.json"}}, {"frames": 1})", 1},
        {R"(, {"frames": 0}, {"expect": {"texts": {"Canvas/Label": "idle"}}})", 1},
    };
    for (const Case& c : cases) {
        // The first argument is unused, since the non-empty text takes its place.
        RunResult r = run({}, R"({"steps": [{"load": {"file": "runner.json"}}, {"frames": 1},
            {"load": {"file": "broken.json"}})" +
                                  c.after + "]}");
        SCOPED_TRACE(c.after);
        EXPECT_EQ(r.status, 1) << r.err;
        // The extra one is the summary, so a dump or an expect that still ran would show up as a
        // surplus line.
        ASSERT_EQ(r.lines.size(), c.linesBefore + 1) << r.err;
        // value() falls back to the given default when the key is absent, so a wrong line shows as
        // a plain mismatch and not as an exception.
        EXPECT_EQ(r.lines[0].value("load", ""), "failed");
        EXPECT_EQ(r.lines[0].value("step", 0), 3);
        EXPECT_EQ(r.lines.back().at("failed"), 1);
    }
    // An expect right after a load that arrives checks the new scene.
    RunResult ok = run(Json::parse(R"({"steps": [{"load": {"file": "runner.json"}},
        {"expect": {"texts": {"Canvas/Label": "idle"}}}]})"));
    // No frame stands between the load and the expect here, so the runner has to bring the load to
    // its end before it checks.
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST_F(ScenarioRunner, MalformedScenariosStopWithOneMessageNamingTheStep) {
    // | scenario text                                             | the message names |
    struct Case {
        std::string text;
        std::string mentions;
    };
    // Two steps of 2,000,000,000 frames make 4,000,000,000, past the 2,147,483,647 of a signed
    // 32-bit total, so the limit must hold for the sum and not just for one step. The WakeUp row
    // differs from an unknown method: the name is real but comes with an argument. A scene file
    // that is absent ends with status 2, while one that is there but cannot be built ends with 1.
    const std::vector<Case> cases = {
        {"{not json", "JSON"},
        {R"({"steps": [{"frames": 1}, {"jump": 3}]})", "step 2"},
        {R"({"steps": [{"frames": -1}]})", "step 1"},
        {R"({"steps": [{"seconds": 1e300}]})", "more than"},
        {R"({"steps": [{"frames": 2000000000}, {"frames": 2000000000}]})", "more than"},
        {R"({"steps": [{"load": {"file": "runner.json"}}, {"frames": 1}, {"click": "Canvas/Nope"}]})", "Canvas/Nope"},
        {R"({"steps": [{"load": {"file": "runner.json"}}, {"frames": 1},
             {"call": {"object": "Canvas/Label", "component": "Text", "method": "explode"}}]})",
         "explode"},
        {R"({"steps": [{"load": {"file": "runner.json"}}, {"frames": 1},
             {"call": {"object": "Crate", "component": "Rigidbody", "method": "WakeUp", "arg": 1}}]})",
         "Rigidbody.WakeUp"},
        {R"({"steps": [{"load": {"file": "runner.json"}}, {"frames": 1},
             {"set": {"object": "Crate", "component": "Rigidbody", "field": "wings", "value": 1}}]})",
         "wings"},
        {R"({"steps": [{"setStatic": {"Nobody.home": 1}}]})", "Nobody.home"},
        {R"({"statics": {"Nobody.home": 1}, "steps": []})", "Nobody.home"},
        {R"({"steps": [{"load": {"file": "missing.json"}}, {"frames": 1}]})", "missing.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RunResult r = run(Json(), c.text);
        EXPECT_EQ(r.status, 2) << r.err;
        // Searched in stderr alone, so a message printed on stdout would not count.
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
}

} // namespace
