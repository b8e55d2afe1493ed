// A run played as a person plays it in the window or the browser: irregular frame times, the
// devices' events through the window's own input code (SdlInput: mouse motion and wheel, finger
// taps, keys), the page's tilt readings and background calls, and the autoplay bot at the wheel
// through the same input. The tape records it from the first frame; SAVE REPLAY on the won panel,
// tapped with a finger, writes it; the file replays (in this process and in the binary) to the
// state hash the run ended with. Also: the recordings of the autoplay bot (version 1) still
// replay, the file format refuses what it cannot play, and the file name is the game's own.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay/bot.h"
#include "app/autoplay/frame_clock.h"
#include "app/autoplay/watcher.h"
#include "app/replay.h"
#include "app/run_tape.h"
#include "app/sdl_input.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/key_bindings.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "level/RunRecorder.h"
#include "level/SaveReplayButton.h"
#include "shared/progress_keys.h"
#include "tests/common/test_context.h"
#include "tests/e2e/headless_run.h"

namespace {

namespace fs = std::filesystem;
using app::InputEvent;

constexpr const char* kSaveButton = "Canvas/CompletePanel/Card/SaveReplayButton";
constexpr const char* kNote = "Canvas/CompletePanel/Card/ReplayNote";

/// A phone held in landscape: 740 x 360 CSS px at device-pixel ratio 2.
constexpr int kWidth = 1480, kHeight = 720;
constexpr float kRatio = 2;

/// What the window's devices do, as SDL events into SdlInput (the window's own code).
class Devices {
public:
    explicit Devices(engine::World& w) : world_(w), sdl_(engine::KeyBindings::defaults()) {
        sdl_.attach(w, engine::InputDevice::Touch);
    }
    void event(const SDL_Event& e) { sdl_.handle(e, world_, kWidth, kHeight, kWidth, kHeight); }
    void mouseMove(int x, int y, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        event(e);
    }
    void wheel(float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseY = y;
        event(e);
    }
    /// A finger at a point in pixels from the bottom-left, as SDL reports it (0..1 from the top-left).
    void finger(int id, engine::Vec2 at, Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / kWidth;
        e.tfinger.y = 1 - at.y / kHeight;
        event(e);
    }
    void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        event(e);
    }
    void releaseAll() { sdl_.releaseAll(world_); }

private:
    engine::World& world_;
    app::SdlInput sdl_;
};

struct Played {
    app::SavedReplay saved;
    uint64_t hash = 0;
    std::string note; ///< what the won panel's note said after the tap
};

engine::Vec2 centreOf(engine::World& w, const char* path) {
    engine::GameObject* o = w.findPath(path);
    const engine::UIRect* r = o ? o->GetComponent<engine::UIRect>() : nullptr;
    if (!r) return engine::Vec2(-1);
    const engine::Rect box = r->screenRect();
    return (box.min + box.max) * 0.5f;
}

/// Plays level 1 of `flow` with `car` as a phone's player would, at irregular frame times from
/// `seed`, records it from the first frame, and taps SAVE REPLAY once the won panel is up.
Played playAndSave(const std::string& flow, int car, long seed, const fs::path& folder) {
    Played out;
    engine::Debug::setStderr(false); // the game's own chatter
    struct Restore {
        ~Restore() { engine::Debug::setStderr(true); }
    } restore;
    game::SessionOptions so = test::headlessOptions(flow);
    game::Session session(so);
    engine::World& w = session.world();
    session.store().SetInt(flow == "alternate" ? keys::level : keys::unlockBoxSelect, 1);
    app::RunTape tape(w, flow, session.store(), false);
    runs::RunId wanted;
    bool saveWanted = false;
    SaveReplayButton::request = [&](const runs::RunId& run) {
        wanted = run;
        saveWanted = true;
    };
    Devices devices(w);
    auto* platform = w.service<engine::Platform>();
    platform->setScreenSize(kWidth, kHeight);
    platform->setPixelRatio(kRatio);
    platform->setSafeInsets(engine::phoneSafeInsets(kWidth, kHeight, kRatio));
    session.start(0);

    std::ostringstream quiet;
    app::PlayerHands hands(false);
    app::Watcher watcher(quiet);
    app::autoplay::FrameClock clock(1 / 60.0f, seed);
    app::autoplay::Bot bot({1}, app::autoplay::Mistake::None, quiet, flow == "alternate", car);
    bot.sceneChanged(w, hands);
    std::mt19937 random(static_cast<unsigned>(seed));
    int tapStage = 0; // 0: waiting for the results, 1: finger down, 2: lifted; 10: on an ad's close box
    engine::Vec2 closeAt(0);
    const long kMaxFrames = 60 * 400;
    for (long frame = 0; frame < kMaxFrames; ++frame) {
        tape.screen(platform->width(), platform->height(), platform->pixelRatio(), platform->safeInsets());
        hands.setFrame(frame);
        if (!bot.finished()) bot.beforeFrame(w, hands, watcher);
        // The mouse wanders and the wheel turns now and then, as on a desktop; a finger taps the
        // sky (no button there); the page reports how the phone is held.
        devices.mouseMove(static_cast<int>(random() % kWidth), static_cast<int>(random() % kHeight),
                          static_cast<int>(random() % 9) - 4, static_cast<int>(random() % 9) - 4);
        if (frame % 37 == 0) devices.wheel(frame % 74 == 0 ? 1.0f : -0.5f);
        if (frame % 97 == 5) devices.finger(7, engine::Vec2(kWidth * 0.5f, kHeight * 0.55f), SDL_FINGERDOWN);
        if (frame % 97 == 7) devices.finger(7, engine::Vec2(kWidth * 0.5f, kHeight * 0.55f), SDL_FINGERUP);
        if (frame % 13 == 0)
            if (auto* in = w.service<engine::Input>())
                in->setTiltReading(engine::TiltSteering::upFromOrientation(static_cast<float>(random() % 20),
                                                                           static_cast<float>(random() % 40) - 20.0f),
                                   90);
        // A key the bindings do not know, and in the menus the page hidden and shown again
        // between two frames (everything let go, ads held, then free again).
        if (frame == 200) devices.key(SDLK_k, true);
        if (frame == 203) devices.key(SDLK_k, false);
        if (frame == 120) {
            devices.releaseAll();
            w.service<engine::PlatformOverlays>()->holdFullScreenAds(true);
            w.service<engine::PlatformOverlays>()->holdFullScreenAds(false);
        }
        // Once the results are counted up: a full-screen ad over the panel is closed by its close
        // box, then a finger taps SAVE REPLAY (down one frame, up the next).
        const RunRecorder* recorder = w.findObjectOfType<RunRecorder>();
        const auto* overlays = w.service<engine::PlatformOverlays>();
        const engine::PlatformOverlay* ad = overlays->topFullScreen();
        const bool resultsDone = recorder && recorder->resultsUp() && recorder->linesShown() == recorder->lineCount();
        if (tapStage == 0 && resultsDone && ad && ad->closable) {
            const engine::OverlayRect box = engine::PlatformOverlays::closeBox(*ad);
            closeAt = engine::Vec2(box.x + box.w / 2, box.y + box.h / 2);
            devices.finger(4, closeAt, SDL_FINGERDOWN);
            tapStage = 10;
        } else if (tapStage == 10) {
            devices.finger(4, closeAt, SDL_FINGERUP);
            tapStage = 0;
        } else if (tapStage == 0 && resultsDone && !ad) {
            devices.finger(3, centreOf(w, kSaveButton), SDL_FINGERDOWN);
            tapStage = 1;
        } else if (tapStage == 1) {
            devices.finger(3, centreOf(w, kSaveButton), SDL_FINGERUP);
            tapStage = 2;
        }
        const bool loading = w.sceneLoadPending();
        tape.step(clock.next(loading));
        watcher.afterFrame(w, session.store());
        if (loading) bot.sceneChanged(w, hands);
        if (saveWanted) {
            // As the window does once the frame of the tap is over.
            out.saved = app::saveReplay(tape, w, session.store(), flow, wanted, folder, 1767225600);
            out.hash = app::stateHash(w, session.store());
            SaveReplayButton::answer(out.saved.ok ? "Saved replays/" + out.saved.name : out.saved.error);
            w.step(1 / 60.0f);
            if (auto* note = w.findPath(kNote)) out.note = note->GetComponent<engine::Text>()->text;
            break;
        }
    }
    SaveReplayButton::request = nullptr;
    if (!saveWanted) {
        const RunRecorder* recorder = w.findObjectOfType<RunRecorder>();
        out.saved.error = "scene '" + w.activeSceneName() + "', bot " + (bot.finished() ? "done" : "not done") + " " +
                          bot.failure() + ", results " + (recorder && recorder->resultsUp() ? "up" : "not up") +
                          ", tap stage " + std::to_string(tapStage) + "\n" + quiet.str();
    }
    return out;
}

/// Replays `rec` in this process the way `skybus --replay` does; the hash it ends with, and what
/// the won panel's note says then.
uint64_t replayHere(const app::Recording& rec, int& missed, std::string* note = nullptr) {
    std::unique_ptr<game::Session> session = app::replaySession(rec);
    engine::World& w = session->world();
    size_t next = 0;
    std::ostringstream errors;
    missed = 0;
    for (long frame = 0; frame < rec.frames; ++frame) missed += app::replayFrame(w, rec, frame, next, errors);
    if (engine::GameObject* n = w.findPath(kNote); n && note) *note = n->GetComponent<engine::Text>()->text;
    return app::stateHash(w, session->store());
}

std::string hashPrinted(const std::string& out) {
    std::smatch m;
    static const std::regex line("state hash: ([0-9a-f]{16})");
    return std::regex_search(out, m, line) ? m[1].str() : std::string();
}

struct PlayedCase {
    const char* flow;
    int car;
    long seed;
};

class PlayedRun : public ::testing::TestWithParam<PlayedCase> {};

TEST_P(PlayedRun, SavedFromTheWonPanelReplaysToTheSameHash) {
    const PlayedCase& c = GetParam();
    e2e::SaveFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const Played played = playAndSave(c.flow, c.car, c.seed, folder.path() / "replays");
    ASSERT_TRUE(played.saved.ok) << "the won panel's SAVE REPLAY was never taken: " << played.saved.error;
    EXPECT_EQ(played.note, "Saved replays/" + played.saved.name);
    EXPECT_EQ(fs::path(played.saved.file).parent_path(), folder.path() / "replays");

    std::string error;
    auto rec = app::readRecording(played.saved.file, error);
    ASSERT_TRUE(rec) << error;
    EXPECT_EQ(rec->version, 2);
    EXPECT_EQ(rec->frames, played.saved.frames);
    EXPECT_FALSE(rec->canQuit);
    // The devices' writes are in it, not only the bot's.
    auto count = [&](InputEvent::Kind k) {
        return std::count_if(rec->events.begin(), rec->events.end(), [k](const InputEvent& e) { return e.kind == k; });
    };
    for (InputEvent::Kind k : {InputEvent::Kind::Touch, InputEvent::Kind::Pointer, InputEvent::Kind::Delta,
                               InputEvent::Kind::Tilt, InputEvent::Kind::Screen, InputEvent::Kind::ReleaseAll,
                               InputEvent::Kind::HoldAds, InputEvent::Kind::Press, InputEvent::Kind::Tap})
        EXPECT_GT(count(k), 0) << "kind " << static_cast<int>(k);
    // The mouse's place is kept once a frame, however often it moved.
    std::vector<long> pointerFrames;
    for (const InputEvent& e : rec->events)
        if (e.kind == InputEvent::Kind::Pointer) pointerFrames.push_back(e.frame);
    EXPECT_EQ(std::adjacent_find(pointerFrames.begin(), pointerFrames.end()), pointerFrames.end());

    int missed = 0;
    std::string note;
    EXPECT_EQ(app::hexHash(replayHere(*rec, missed, &note)), app::hexHash(played.hash));
    EXPECT_EQ(missed, 0);
    // The finger's tap on SAVE REPLAY (past the ad it closed first) is in the replay too; a
    // replay keeps no recording of its own, and its note says so.
    EXPECT_EQ(note, SaveReplayButton::kNotKept);
    const e2e::RunResult bin = e2e::skybus("--replay '" + played.saved.file + "'");
    EXPECT_EQ(bin.exitCode, 0) << bin.out;
    EXPECT_EQ(hashPrinted(bin.out), app::hexHash(played.hash)) << bin.out;
    EXPECT_NE(bin.out.find("won 1 of 1"), std::string::npos) << bin.out;
    // The hash it ends with is written at the file's head for whoever watches it.
    std::ifstream head(played.saved.file);
    std::stringstream text;
    text << head.rdbuf();
    EXPECT_EQ(hashPrinted(text.str()), app::hexHash(played.hash));

    // The frame times are what made the run: the same inputs at one steady frame time end elsewhere.
    app::Recording steady = *rec;
    std::fill(steady.frameMicros.begin(), steady.frameMicros.end(), app::frameMicros(1 / 60.0));
    EXPECT_NE(app::hexHash(replayHere(steady, missed)), app::hexHash(played.hash));
}

// flow          car  frame-time seed
INSTANTIATE_TEST_SUITE_P(Flows, PlayedRun,
                         ::testing::Values(PlayedCase{"primary", 1, 7}, PlayedCase{"alternate", 1, 11}),
                         [](const auto& info) { return std::string(info.param.flow); });

// The bot's recordings in the repository (version 1) replay as they always did: every input
// taken, the level won.
TEST(Recordings, TheBotsCommittedRecordingsStillReplay) {
    for (const char* name : {"primary_level1.txt", "alternate_level1.txt"}) {
        const std::string file = std::string(SKYBUS_TESTS_DIR) + "/web/recordings/" + name;
        std::string error;
        auto rec = app::readRecording(file, error);
        ASSERT_TRUE(rec) << error;
        EXPECT_EQ(rec->version, 1);
        EXPECT_TRUE(rec->frameMicros.empty());
        const e2e::RunResult r = e2e::skybus("--replay '" + file + "'");
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.out;
        EXPECT_NE(r.out.find("replay done"), std::string::npos) << name << ": " << r.out;
        EXPECT_NE(r.out.find("won 1 of 1"), std::string::npos) << name << ": " << r.out;
    }
}

// Every kind of line of a played run reads back as it was written, to the last bit of its floats.
TEST(Recordings, APlayedRunsLinesReadBackExactly) {
    app::Recording rec;
    rec.version = 2;
    rec.flow = "alternate";
    rec.canQuit = false;
    rec.store = {{"coin", 12}, {"SteerMode", 2}};
    auto ev = [](long frame, InputEvent::Kind k) {
        InputEvent e;
        e.frame = frame;
        e.kind = k;
        return e;
    };
    using K = InputEvent::Kind;
    std::vector<InputEvent> all;
    InputEvent e = ev(0, K::Screen);
    e.width = 2532, e.height = 1170, e.value = 3, e.insets = {132, 132, 0, 60};
    all.push_back(e);
    e = ev(0, K::Device), e.id = static_cast<int>(engine::InputDevice::Controller), all.push_back(e);
    e = ev(1, K::Press), e.name = "FlyButtonHeld", all.push_back(e);
    e = ev(1, K::Axis), e.name = "SteeringWheel", e.axis = "Horizontal", e.value = 0.1f, all.push_back(e);
    e = ev(2, K::Named), e.name = "Horizontal", e.value = -1, all.push_back(e);
    e = ev(2, K::Delta), e.name = "Mouse ScrollWheel", e.value = 1.0f / 3.0f, all.push_back(e);
    e = ev(2, K::Pointer), e.value = 1234.56789f, e.y = 0.1f, all.push_back(e);
    e = ev(3, K::Mouse), e.id = 2, e.on = true, all.push_back(e);
    e = ev(3, K::Touch), e.id = 5, e.value = 1e-7f, e.y = 719.999f, e.on = false, all.push_back(e);
    all.push_back(ev(70, K::ReleaseAll));
    e = ev(70, K::Tilt), e.value = 0.3f, e.y = -0.7f, e.z = 0.648f, e.id = 270, all.push_back(e);
    all.push_back(ev(70, K::CloseTop));
    e = ev(71, K::HoldAds), e.on = true, all.push_back(e);
    e = ev(71, K::Tap), e.name = "Canvas/Controls/Fly Button", all.push_back(e);
    rec.events = all;
    for (uint32_t i = 0; i < 130; ++i) rec.frameMicros.push_back(9000 + i * 331);
    rec.frames = 130;

    e2e::SaveFolder folder;
    const std::string file = (folder.path() / "all.txt").string();
    std::string error;
    ASSERT_TRUE(app::writeRecording(file, rec, error)) << error;
    auto back = app::readRecording(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->version, 2);
    EXPECT_EQ(back->flow, "alternate");
    EXPECT_FALSE(back->canQuit);
    EXPECT_EQ(back->store, rec.store);
    EXPECT_EQ(back->frameMicros, rec.frameMicros);
    EXPECT_EQ(back->frames, 130);
    ASSERT_EQ(back->events.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(app::eventLine(all[i]));
        const InputEvent &a = all[i], &b = back->events[i];
        EXPECT_EQ(b.frame, a.frame);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.axis, a.axis);
        EXPECT_EQ(b.value, a.value);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.z, a.z);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.on, a.on);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.insets, a.insets);
    }
}

// What a recording cannot be: refused with its file and line, never half played.
TEST(Recordings, BadLinesAreRefusedWithTheirPlace) {
    struct Case {
        const char* body;
        const char* says;
    };
    const Case cases[] = {
        {"skybus-recording 3\nend 0\n", "not a recording"},
        {"skybus-recording 1\n0 touch 1 10 10 1\nend 1\n", "unknown input 'touch'"}, // a played run's line in a bot's
        {"skybus-recording 1\n0 press Jump\nend 1\n", "no control 'Jump'"},
        {"skybus-recording 2\n0 times 16667 16667\nend 3\n", "2 frame times for 3 frames"},
        {"skybus-recording 2\n0 times 16667\n0 times 16667\nend 2\n", "times must go on from frame 1"},
        {"skybus-recording 2\n0 times 2000000\nend 1\n", "whole microseconds"},
        {"skybus-recording 2\n0 times 1\n0 touch -1 10 10 1\nend 1\n", "touch needs"},
        {"skybus-recording 2\n0 times 1\n0 touch 1 10 nan 1\nend 1\n", "touch needs"},
        {"skybus-recording 2\n0 times 1\n0 mouse 3 1\nend 1\n", "mouse needs"},
        {"skybus-recording 2\n0 times 1\n0 screen 0 720 2 0 0 0 0\nend 1\n", "screen needs"},
        {"skybus-recording 2\n0 times 1\n0 device pen\nend 1\n", "device must be"},
        {"skybus-recording 2\n0 times 1\n0 hold-ads 2\nend 1\n", "hold-ads needs"},
        {"skybus-recording 2\ncan-quit maybe\nend 0\n", "can-quit needs"},
    };
    e2e::SaveFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string file = (folder.path() / "bad.txt").string();
        std::ofstream(file) << c.body;
        std::string error;
        EXPECT_FALSE(app::readRecording(file, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("bad.txt"), std::string::npos) << error;
    }
}

// The file a saved run goes to is made of the game's own words and numbers only.
TEST(Recordings, AReplaysNameIsTheGamesOwn) {
    struct Case {
        const char* flow;
        runs::RunId run;
        const char* name;
    };
    const std::time_t when = 1767225600; // 2026-01-01 00:00:00 UTC
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const Case cases[] = {
        {"primary", {runs::Track::Rescue, 1, 0}, "primary-rescue-level1-bus1-"},
        {"primary", {runs::Track::Checkpoints, 5, 1}, "primary-check-level5-bus2-"},
        {"alternate", {runs::Track::Career, 10, 6}, "alternate-career-level10-car6-"},
        {"../../etc", {runs::Track::Rescue, 2, 0}, "primary-rescue-level2-bus1-"}, // never a path from outside
    };
    static const std::regex safe("[a-z0-9-]+\\.txt");
    for (const Case& c : cases) {
        const std::string name = app::replayFileName(c.flow, c.run, when);
        EXPECT_EQ(name, std::string(c.name) + stamp + ".txt");
        EXPECT_TRUE(std::regex_match(name, safe)) << name;
    }
}

} // namespace
