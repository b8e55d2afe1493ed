// Keyboard bindings onto the named controls: what a component reads after a key goes down and
// up, and what a settings file in the save folder changes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/key_bindings.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"

namespace {

namespace fs = std::filesystem;
using engine::Input;
using engine::KeyBindings;

// Drives a key table by key name against a live session and checks what the static Input reads
// report afterwards. In the fixture tests a key change goes into the session's Input, the world
// takes one step of 1/60 s, and only then is a control or axis read. The file tests first load
// JSON into the same table, then press keys to see which bindings hold. The pause test builds its
// own session for each flow and plays a fixed chain of keys and button taps.
class Keys : public ::testing::Test {
protected:
    Keys() : session_(options()) {}
    // Static because the constructor's initialiser list calls it before session_ exists, so it
    // must not touch a member.
    static game::SessionOptions options() {
        game::SessionOptions o;
        o.memoryStore = true;
        return o;
    }
    engine::World& world() { return session_.world(); }
    // The pointer is dereferenced unchecked: these tests rely on the session having an Input
    // service once constructed, since none of them calls start().
    Input& input() { return *world().service<Input>(); }
    // Does not step the world, so several changes can land between two frames; call frame() before
    // reading a control.
    void key(std::string_view name, bool down) { keys.keyChanged(name, down, input(), world()); }
    void frame() { world().step(1.0f / 60); }

    game::Session session_;
    KeyBindings keys = KeyBindings::defaults();
};

TEST_F(Keys, EachDefaultKeyHoldsItsControlUntilReleased) {
    struct Case {
        const char* key;
        // "Space" and "space" are both listed because either spelling must reach Brake. Each key
        // is let go before the next, so W and Up are proved one at a time although they share Gas.
        const char* control;
    } cases[] = {{"W", "Gas"},     {"Up", "Gas"},  {"S", "Reverse"},   {"Down", "Reverse"}, {"A", "Left"},
                 {"Left", "Left"}, {"D", "Right"}, {"Right", "Right"}, {"Space", "Brake"},  {"space", "Brake"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        key(c.key, true);
        frame();
        EXPECT_TRUE(Input::button(c.control));
        key(c.key, false);
        frame();
        EXPECT_FALSE(Input::button(c.control));
    }
}

TEST_F(Keys, TwoKeysOnOneControlKeepItHeldUntilBothLetGo) {
    key("W", true);
    key("Up", true);
    // One of two holders lets go, so Gas must stay held by Up; a plain flag cleared by any release
    // would fail here.
    key("W", false);
    frame();
    EXPECT_TRUE(Input::button("Gas"));
    key("Up", false);
    frame();
    EXPECT_FALSE(Input::button("Gas"));
}

TEST_F(Keys, SteeringKeysDriveTheHorizontalAxisLastPressedWins) {
    key("A", true);
    frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1);
    // A is still down, so the axis has to go from -1 to 1 and not to their sum, 0.
    key("D", true);
    frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
    key("D", false);
    frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1) << "falls back to the key still held";
    key("A", false);
    frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
}

TEST_F(Keys, ReleaseAllLetsGoOfEverything) {
    key("W", true);
    key("A", true);
    frame();
    keys.releaseAll(input());
    frame();
    EXPECT_FALSE(Input::button("Gas"));
    EXPECT_FALSE(Input::button("Left"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
}

// On the shipped level of each flow the pause key works as a player expects of it: it pauses, it
// resumes, and over the settings card opened from the pause panel it closes the card first.
TEST(PauseKey, PausesResumesAndClosesTheSettingsFirstOnEveryShippedLevel) {
    for (const char* flow : {"primary", "alternate"}) {
        SCOPED_TRACE(flow);
        game::SessionOptions o;
        o.flow = flow;
        o.memoryStore = true;
        o.assets = SKYBUS_ASSETS_DIR;
        game::Session session(o);
        // These two values belong to no session, so they are set again for each flow, before the
        // scene starts.
        LevelSelection::Levels = 1;
        LevelSelections::CheckLevelStatus = 1;
        session.start("scene1");
        engine::World& w = session.world();
        KeyBindings keys = KeyBindings::defaults();
        Input& in = *w.service<Input>();
        auto frames = [&](int n) {
            for (int k = 0; k < n; ++k) w.step(1.0f / 30);
        };
        // An object that is not found counts as hidden. The steps below that expect a panel to be
        // shown also prove its path exists.
        auto shown = [&](const char* path) {
            engine::GameObject* g = w.findPath(path);
            return g && g->activeInHierarchy();
        };
        // Thirty steps of 1/30 s give the level one second of game time before the first key.
        frames(30);
        ASSERT_FALSE(shown("Canvas/PausePanel"));

        struct Step {
            const char* what; // a key, or a button tapped by path
            bool paused;      // the pause panel is up and time stands still
            bool settings;    // the settings card is up
        };
        // Each step starts from the state the one before left, so the order matters. The second
        // Escape finds both panels up and may close only the settings; the game stays paused until
        // the last P.
        const Step steps[] = {
            {"P", true, false},      {"P", false, false},
            {"Escape", true, false}, {"Canvas/PausePanel/Card/SettingsButton", true, true},
            {"Escape", true, false}, {"P", false, false},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            // The string is tried as an object path first and taken as a key name only when no
            // object is found.
            if (engine::GameObject* b = w.findPath(s.what)) {
                ASSERT_TRUE(b->GetComponent<engine::Button>());
                ASSERT_TRUE(engine::UiSystem::click(*b->GetComponent<engine::Button>()));
            } else {
                keys.keyChanged(s.what, true, in, w);
                // A step between press and release lets the world run once with the key down.
                frames(1);
                keys.keyChanged(s.what, false, in, w);
            }
            frames(2);
            EXPECT_EQ(shown("Canvas/PausePanel"), s.paused);
            EXPECT_EQ(w.time().timeScale, s.paused ? 0.0f : 1.0f);
            EXPECT_EQ(shown("Canvas/SettingsPanel"), s.settings);
        }
    }
}

class KeyFile : public Keys {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time off each other's file.
        file_ = fs::temp_directory_path() / ("skybus-keys-" + std::to_string(::getpid()) + ".json");
    }
    void TearDown() override {
        std::error_code ec;
        // Takes away a directory as well as a plain file, and with an error code a failure does
        // not throw.
        fs::remove_all(file_, ec);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // loadFile() reads it; earlier content is replaced.
    void write(const std::string& text) { std::ofstream(file_) << text; }
    fs::path file_;
};

TEST_F(KeyFile, RemappedKeysReplaceOnlyTheKeysNamed) {
    // Covers each form of entry: a control name, null to unbind, an axis with its own value, and a
    // button object.
    write(R"({"keys": {"I": "Gas", "W": null, "Q": {"axis": "Horizontal", "value": -0.5}, "B": {"button": "Brake"}}})");
    std::string error;
    ASSERT_TRUE(keys.loadFile(file_, error)) << error;
    key("W", true);
    key("I", true);
    key("Q", true);
    key("B", true);
    key("S", true); // untouched default
    frame();
    EXPECT_TRUE(Input::button("Gas"));
    EXPECT_TRUE(Input::button("Brake"));
    EXPECT_TRUE(Input::button("Reverse"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.5f);
    // W is still down here, so Gas can drop only if null really took its binding away.
    key("I", false);
    frame();
    EXPECT_FALSE(Input::button("Gas")) << "W no longer drives Gas";
}

TEST_F(KeyFile, AFileThatIsNoBindingsObjectKeepsTheBindingsAndSaysWhy) {
    for (const char* text : {"not json", R"({"keys": 3})", R"([1, 2])"}) {
        SCOPED_TRACE(text);
        write(text);
        std::string error;
        EXPECT_FALSE(keys.loadFile(file_, error));
        EXPECT_NE(error.find(file_.string()), std::string::npos) << error;
        key("W", true);
        frame();
        EXPECT_TRUE(Input::button("Gas"));
        key("W", false);
    }
    std::string error;
    EXPECT_TRUE(keys.loadFile(file_.string() + ".missing", error)) << "a missing file is no error";
}

TEST_F(KeyFile, AMistypedEntryIsLeftOutWithOneLineAndTheRestApply) {
    // Each file also moves Gas to I; the bad entry must not stop that, nor bind anything itself.
    // | the bad entry                              | its line names                     |
    const std::pair<const char*, const char*> cases[] = {
        {R"("W": "NoSuchControl")", "no control named \"NoSuchControl\" (controls: \"Gas\""},
        {R"("W": {"button": "gas"})", "no control named \"gas\""},
        {R"("NoSuchKey": "Brake")", "key \"NoSuchKey\": not a key name"},
        {R"("W": {"axis": "Roll", "value": 1})", "no axis named \"Roll\" (axes: \"Horizontal\""},
        {R"("W": 5)", "expected a control name, an object or null"},
        {R"("W": {"axis": "Horizontal", "value": "big"})", "\"value\" must be a number"},
        {R"("W": {"click": [1]})", "\"click\" must list object names"},
        {R"("W": {"nothing": 1})", "expected \"button\", \"axis\" or \"click\""},
    };
    for (const auto& [entry, says] : cases) {
        SCOPED_TRACE(entry);
        keys = KeyBindings::defaults();
        write(std::string(R"({"keys": {"I": "Gas", )") + entry + "}}");
        std::string error;
        // False here does not mean nothing changed: the good entries are applied all the same.
        EXPECT_FALSE(keys.loadFile(file_, error));
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 0) << "one line: " << error;
        EXPECT_NE(error.find(file_.string()), std::string::npos) << error;
        EXPECT_NE(error.find(says), std::string::npos) << error;
        key("I", true);
        frame();
        EXPECT_TRUE(Input::button("Gas")) << "the good entry applies";
        key("I", false);
        key("W", true);
        frame();
        EXPECT_TRUE(Input::button("Gas")) << "W keeps its default";
        EXPECT_FALSE(Input::button("Brake"));
        key("W", false);
        frame();
    }
}

TEST_F(KeyFile, ADirectoryOrFifoInItsPlaceKeepsTheBindingsWithOneMessage) {
    // Once an uncaught stream exception that ended every windowed start.
    // | what stands at the file's path | the message says  |
    const std::pair<const char*, const char*> cases[] = {{"directory", "is a directory"},
                                                         {"fifo", "not a regular file"}};
    for (const auto& [kind, says] : cases) {
        SCOPED_TRACE(kind);
        // mkfifo() fails if the path already exists, so the place is cleared first.
        fs::remove_all(file_);
        if (std::string(kind) == "directory") fs::create_directories(file_);
        else ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
        std::string error;
        EXPECT_FALSE(keys.loadFile(file_, error)); // returns at once, never waits on the FIFO
        EXPECT_NE(error.find(file_.string()), std::string::npos) << error;
        EXPECT_NE(error.find(says), std::string::npos) << error;
        key("W", true);
        frame();
        EXPECT_TRUE(Input::button("Gas"));
        key("W", false);
        fs::remove_all(file_);
    }
}

} // namespace
