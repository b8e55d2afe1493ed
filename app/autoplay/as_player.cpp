/*
 * Plays one level in a windowless session while feeding it the noise of real devices, then saves
 * the run from the results panel. Each frame the bot acts first, device events follow through
 * SdlInput, and the tape then steps the world. A small tap state machine closes a covering ad and
 * presses the save button; that button's callback only notes the wanted run, and the loop writes
 * the replay after the step. The result is 0 when saved, 1 when not, and 2 on a load error.
 */
#include "app/autoplay/as_player.h"

#include <SDL.h>

#include <iostream>
#include <random>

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
#include "game/session.h"
#include "level/RunRecorder.h"
#include "level/SaveReplayButton.h"
#include "shared/progress_keys.h"

namespace app {

namespace {

constexpr const char* kSaveButton = "Canvas/CompletePanel/Card/SaveReplayButton";
constexpr int kWidth = 1480, kHeight = 720;
constexpr float kRatio = 2;

/// The window's devices, as SDL events into the window's own input code.
class Devices {
public:
    explicit Devices(engine::World& w) : world_(w), sdl_(engine::KeyBindings::defaults()) {
        sdl_.attach(w, engine::InputDevice::Touch);
    }
    void mouseMove(int x, int y, int dx, int dy) {
        // The braces zero the whole event, so any field not set here reads as zero.
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        handle(e);
    }
    void wheel(float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseY = y;
        handle(e);
    }
    /// A finger at a point in pixels from the bottom-left, as SDL reports it (0..1 from the top-left).
    void finger(int id, engine::Vec2 at, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.fingerId = id;
        // The vertical axis flips: the point (740, 396) on the 1480 x 720 screen becomes (0.5,
        // 0.45).
        e.tfinger.x = at.x / kWidth;
        e.tfinger.y = 1 - at.y / kHeight;
        handle(e);
    }
    void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        handle(e);
    }
    void releaseAll() { sdl_.releaseAll(world_); }

private:
    void handle(const SDL_Event& e) { sdl_.handle(e, world_, kWidth, kHeight, kWidth, kHeight); }
    engine::World& world_;
    SdlInput sdl_;
};

// Middle of a UI object's screen box, looked up by its path. A missing object or one without a
// UIRect gives -1 for both axes, a point just off the screen.
engine::Vec2 centreOf(engine::World& w, const char* path) {
    engine::GameObject* o = w.findPath(path);
    const engine::UIRect* r = o ? o->GetComponent<engine::UIRect>() : nullptr;
    if (!r) return engine::Vec2(-1);
    const engine::Rect box = r->screenRect();
    return (box.min + box.max) * 0.5f;
}

} // namespace

int runAsPlayer(const Options& o) {
    engine::Debug::setStderr(false); // the game's own chatter; errors still reach stderr
    const int sink = engine::Debug::addSink([](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) std::cerr << "error: " << text << '\n';
    });
    // Undoes the process-wide settings on every way out, early returns and exceptions included.
    // The request callback captures a local of this run by reference, so it must not stay set
    // after the return.
    struct Restore {
        int sink;
        ~Restore() {
            SaveReplayButton::request = nullptr;
            engine::Debug::removeSink(sink);
            engine::Debug::setStderr(true);
        }
    } restore{sink};
    const int level = o.level.value_or(1), car = o.car;
    const bool alternate = o.flow == "alternate";
    game::SessionOptions so;
    so.flow = o.flow;
    so.memoryStore = true; // a scratch store, the asked level open
    try {
        game::Session session(so);
        engine::World& w = session.world();
        engine::Store& store = session.store();
        const std::string_view unlocked = alternate ? keys::level : keys::unlockBoxSelect;
        // Only ever raises the stored progress: asking for level 4 over a stored 1 writes 4, while
        // level 1 writes nothing because the default is already 1.
        if (store.GetInt(unlocked, 1) < level) store.SetInt(unlocked, level);
        RunTape tape(w, o.flow, store, false);
        std::optional<runs::RunId> wanted;
        // Fires inside a frame, so it just remembers the run; saving at once would cut the tape
        // off before that frame is complete.
        SaveReplayButton::request = [&](const runs::RunId& run) { wanted = run; };
        Devices devices(w);
        auto* platform = w.service<engine::Platform>();
        // The screen is described before the session starts, so the first scene already sees the
        // phone's size, ratio and insets.
        platform->setScreenSize(kWidth, kHeight);
        platform->setPixelRatio(kRatio);
        platform->setSafeInsets(engine::phoneSafeInsets(kWidth, kHeight, kRatio));
        session.start(0);

        PlayerHands hands(false);
        Watcher watcher(std::cout);
        autoplay::FrameClock clock(o.frameTime, o.frameJitter);
        autoplay::Bot bot({level}, autoplay::Mistake::None, std::cout, alternate, car);
        bot.sceneChanged(w, hands);
        // Seeded from the jitter seed, or 1 without one, so a run can be repeated with the same
        // stray input.
        std::mt19937 random(static_cast<unsigned>(o.frameJitter.value_or(1)));
        // The plain path is Waiting, SaveDown, Done. An ad detours through AdDown back to Waiting,
        // so a second ad would be closed too. Done has no way out, hence a single save tap.
        enum class Tap { Waiting, SaveDown, Done, AdDown };
        Tap tap = Tap::Waiting;
        engine::Vec2 adClose(0);
        // A limit on frames, not on time: 1020 seconds' worth at the shortest frame, so longer
        // frames stretch the game time allowed.
        const long maxFrames = static_cast<long>(1020.0 / autoplay::FrameClock::kShortest);
        for (long frame = 0; frame < maxFrames && !w.quitRequested(); ++frame) {
            tape.screen(platform->width(), platform->height(), platform->pixelRatio(), platform->safeInsets());
            hands.setFrame(frame);
            // A finished bot does not end the loop, since the results panel still has to count up
            // and be tapped. A bot failure or a lost last outcome does end it, as no save can
            // follow.
            if (!bot.finished()) bot.beforeFrame(w, hands, watcher);
            else if (!bot.failure().empty() || (!watcher.outcomes().empty() && !watcher.outcomes().back().won)) break;
            // The position is anywhere on the screen; the movement is drawn separately, from -4 to
            // 4 on each axis, and does not match the jump in position.
            devices.mouseMove(static_cast<int>(random() % kWidth), static_cast<int>(random() % kHeight),
                              static_cast<int>(random() % 9) - 4, static_cast<int>(random() % 9) - 4);
            // Alternates direction: frames 0 and 74 give 1, frames 37 and 111 give -0.5.
            if (frame % 37 == 0) devices.wheel(frame % 74 == 0 ? 1.0f : -0.5f);
            // Down on frames 5, 102 and so on, up two frames later, so the world steps twice with
            // the finger held. Its id 7 keeps it apart from fingers 3 and 4, which do the
            // deliberate taps.
            if (frame % 97 == 5) devices.finger(7, engine::Vec2(kWidth * 0.5f, kHeight * 0.55f), true);
            if (frame % 97 == 7) devices.finger(7, engine::Vec2(kWidth * 0.5f, kHeight * 0.55f), false);
            // New tilt every 13 frames, the first angle from 0 to 19 and the second from -20 to
            // 19.
            if (frame % 13 == 0)
                if (auto* in = w.service<engine::Input>())
                    in->setTiltReading(
                        engine::TiltSteering::upFromOrientation(static_cast<float>(random() % 20),
                                                                static_cast<float>(random() % 40) - 20.0f),
                        90);
            if (frame == 200) devices.key(SDLK_k, true);
            if (frame == 203) devices.key(SDLK_k, false);
            if (frame == 120) { // the page hidden and shown again between two frames
                // Held input is released first, as a hidden page would get no release events. The
                // ad hold is set and lifted with no step between.
                devices.releaseAll();
                w.service<engine::PlatformOverlays>()->holdFullScreenAds(true);
                w.service<engine::PlatformOverlays>()->holdFullScreenAds(false);
            }
            const RunRecorder* recorder = w.findObjectOfType<RunRecorder>();
            const engine::PlatformOverlay* ad = w.service<engine::PlatformOverlays>()->topFullScreen();
            // True once the panel is up and its last line is shown; the null test comes first
            // because scenes without a recorder are normal.
            const bool counted = recorder && recorder->resultsUp() && recorder->linesShown() == recorder->lineCount();
            // Each press and its release fall in different frames, so the game steps once with the
            // finger down. The save tap waits until no full-screen ad is on top.
            if (tap == Tap::Waiting && counted && ad && ad->closable) {
                const engine::OverlayRect box = engine::PlatformOverlays::closeBox(*ad);
                adClose = engine::Vec2(box.x + box.w / 2, box.y + box.h / 2);
                devices.finger(4, adClose, true);
                tap = Tap::AdDown;
            } else if (tap == Tap::AdDown) {
                devices.finger(4, adClose, false);
                tap = Tap::Waiting;
            } else if (tap == Tap::Waiting && counted && !ad) {
                devices.finger(3, centreOf(w, kSaveButton), true);
                tap = Tap::SaveDown;
            } else if (tap == Tap::SaveDown) {
                // The centre is worked out again, so the release follows the button if the panel
                // moved since the press.
                devices.finger(3, centreOf(w, kSaveButton), false);
                tap = Tap::Done;
            }
            // Read before the step, because the step may complete the load and clear the flag. The
            // same value picks the frame time and tells the bot afterwards that the scene changed.
            const bool loading = w.sceneLoadPending();
            tape.step(clock.next(loading));
            watcher.afterFrame(w, store);
            if (loading) bot.sceneChanged(w, hands);
            if (wanted) {
                // As the window does once the frame of the tap is over.
                const SavedReplay saved = saveReplay(tape, w, store, o.flow, *wanted,
                                                     std::filesystem::path(o.asPlayer) / "replays", std::time(nullptr));
                if (!saved.ok) {
                    std::cerr << "as-player: " << saved.error << '\n';
                    return 1;
                }
                std::cout << "replay saved: " << saved.file << " (" << saved.frames
                          << " frames, state hash: " << saved.hash << ")\n";
                return 0;
            }
        }
        // Reached when the bot failed, the level was lost, the game quit or the frames ran out;
        // the bot's own reason is preferred when it has one.
        std::cerr << "as-player: no replay saved ("
                  << (bot.failure().empty() ? "SAVE REPLAY was never taken" : bot.failure()) << ")\n";
        return 1;
    } catch (const engine::LoadError& e) {
        std::cerr << "as-player: " << e.what() << '\n';
        return 2;
    }
}

} // namespace app
