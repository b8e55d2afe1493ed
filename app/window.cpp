#include "app/window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/page_status.h"
#include "app/platform/platform.h"
#include "app/replay.h"
#include "app/run_tape.h"
#include "app/sdl_audio.h"
#include "app/sdl_input.h"
#include "app/window_panels.h"
#include "engine/audio/audio_system.h"
#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/process_memory.h"
#include "engine/core/registry.h"
#include "engine/fx/fx_scene.h"
#include "engine/input/input.h"
#include "engine/platform/haptics.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_util.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "level/SaveReplayButton.h"

namespace app {

namespace {

/// `--scene scene1 --level N`: look at level N without playing through the menus, as if its
/// level button had just been pressed (the alternate flow also gets car 1).
void preselectLevel(const std::string& flow, int level) {
    const engine::Json n(level);
    auto set = [](const char* name, const engine::Json& v) {
        if (const engine::StaticInfo* s = engine::Registry::get().findStatic(name)) s->set(v);
    };
    if (flow == "alternate") {
        set("LevelSelections.CheckLevelStatus", n);
        set("Garage.CarStatus", engine::Json(1));
    } else {
        set("LevelSelection.Levels", n);
    }
}

/// Frame times of the last few seconds, for the F3 readout.
class FrameTimes {
public:
    void add(float seconds) {
        times_[next_] = seconds;
        next_ = (next_ + 1) % times_.size();
        count_ = std::min(count_ + 1, times_.size());
    }
    /// p-th percentile in milliseconds.
    float percentile(float p) {
        if (count_ == 0) return 0;
        std::copy_n(times_.begin(), count_, scratch_.begin());
        size_t k = std::min(count_ - 1, static_cast<size_t>(p * static_cast<float>(count_ - 1) + 0.5f));
        std::nth_element(scratch_.begin(), scratch_.begin() + static_cast<long>(k),
                         scratch_.begin() + static_cast<long>(count_));
        return scratch_[k] * 1000;
    }

private:
    std::array<float, 300> times_{}, scratch_{};
    size_t next_ = 0, count_ = 0;
};

/// Timed frames' median, 99th percentile and mean, in milliseconds (sorts `seconds`).
struct Spread {
    double p50, p99, mean;
};

Spread spreadOf(std::vector<float>& seconds) {
    std::sort(seconds.begin(), seconds.end());
    double sum = 0;
    for (float t : seconds) sum += t;
    auto at = [&](double p) {
        return seconds[std::min(seconds.size() - 1, static_cast<size_t>(p * static_cast<double>(seconds.size())))] *
               1000.0;
    };
    return {at(0.5), at(0.99), sum / static_cast<double>(seconds.size()) * 1000};
}

bool writePng(const std::string& file, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255; // the window has no meaningful alpha
    stbi_flip_vertically_on_write(1);
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4) != 0;
}

bool endsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

/// The windowed game between its first and its last frame. Everything a frame touches lives
/// here, on the heap: in the browser the frames run after runWindowed has returned.
class WindowedGame {
public:
    WindowedGame(const Options& o, platform::Display display, std::optional<Recording> replay)
        : o_(o), fixedSteps_(!o.screenshot.empty() || o.frameStats), display_(display), replay_(std::move(replay)),
          fullscreen_(o.fullscreen && !fixedSteps_), pw_(o.width), ph_(o.height), ww_(o.width), wh_(o.height),
          shotSeconds_(o.seconds ? *o.seconds : 2.0), freq_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

    /// Loads the first scene and sets up drawing, input and sound; 0, or the exit code.
    int start();
    /// One frame; false once the game is over.
    bool frame();
    /// Releases everything but the window; returns the exit code.
    int finish();

private:
    void draw(engine::World& w);
    /// Tells the world the window's size, pixel ratio and safe area (a phone's notch, corners and
    /// home bar; desktop windows of a tall phone's shape keep the same margins).
    void applyScreen(engine::World& w);
    /// The page is hidden or the window lost focus: the level pauses through its own pause
    /// button, elsewhere the clock stops; the sound stops, progress is saved.
    void toBackground();
    void toForeground();
    void frameStatsDone();
    /// Writes the frame just drawn to the --screenshot file and says so; a failure is exit code 1.
    void shoot(engine::World& world);
    /// Shows the frame drawn last, if it is not shown yet.
    void presentPending();
    /// One frame of the recording watched: its inputs and its time; its end says the hash.
    void replayFrame(engine::World& world);
    /// SAVE REPLAY was tapped: the recording so far goes to a file (a download in a browser).
    void saveReplay(const runs::RunId& run);

    Options o_;
    const bool fixedSteps_; // fixed steps, no sound, no vsync: a screenshot, or frame statistics
    platform::Display display_;
    std::optional<Recording> replay_; // --replay: the recording watched, in place of the devices
    size_t replayNext_ = 0;
    int replayMissed_ = 0;
    double replayAhead_ = 0; // s the replay's clock is ahead of the real one
    std::unique_ptr<game::Session> session_;
    std::unique_ptr<RunTape> tape_; // the session as played, for SAVE REPLAY
    float data_ = 1;                // the share of the data arrived, as this frame reads it
    std::optional<runs::RunId> replayWanted_;
    std::unique_ptr<engine::render::Renderer> renderer_;
    std::unique_ptr<engine::render::UiPainter> painter_;
    std::unique_ptr<SdlInput> input_;
    bool tiltWanted_ = false; // what the page was last told
    SdlAudio audio_;
    bool imgui_ = false;
    int code_ = 0;
    bool running_ = true, showStats_ = false, showInspector_ = false, focused_ = true, fullscreen_;
    FrameTimes times_;
    int pw_, ph_, ww_, wh_;
    const double shotSeconds_;
    long frame_ = 0;
    bool wantShot_ = false;
    bool framePending_ = false; // a frame drawn and not yet shown
    // On a CPU rasteriser the swap waits for the whole picture, so a frame is shown when the
    // next one has stepped and laid out its UI, and the GL draws it meanwhile. A GPU's driver
    // already draws while the game goes on; there the frame is shown as soon as it is drawn.
    bool deferPresent_ = false;
    std::vector<float> statTimes_;
    // The game's CPU work in a timed frame: the step without the drawing, plus the draw list
    // and the UI laid out (what the drawing spends in GL and the rasteriser is left out).
    std::vector<float> statCpu_;
    double drawSeconds_ = 0, drawCpuSeconds_ = 0;
    static constexpr long kStatsWarmup = 60; // frames run before the timed ones (first uploads, caches)
    Uint64 last_ = 0;
    const double freq_;
    size_t savesSeen_ = 0;
    static constexpr double kStatusEvery = 0.05; // s of real time between two page statuses
    double statusDue_ = 0;
};

int WindowedGame::start() {
    game::SessionOptions so;
    so.flow = o_.flow;
    so.dataDir = platform::saveFolder(o_.dataDir);
    try {
        if (replay_) {
            session_ = replaySession(*replay_);
            SaveReplayButton::request = [](const runs::RunId&) {
                SaveReplayButton::answer("This is a replay: nothing new to save");
            };
        } else {
            session_ = std::make_unique<game::Session>(so);
            // The loading screens wait for the data the page still downloads; the game reads the
            // share taken once a frame (below), so a recording can keep it.
            engine::Content::setSource([this] { return data_; });
            // A session started as a player starts it is recorded from its first frame (one
            // started in a level or another scene cannot be replayed from its start).
            if (!fixedSteps_ && o_.scene.empty() && !o_.level) {
                tape_ = std::make_unique<RunTape>(session_->world(), o_.flow, session_->store(), platform::canQuit());
                SaveReplayButton::request = [this](const runs::RunId& run) { replayWanted_ = run; };
            }
        }
        if (auto* p = session_->world().service<engine::Platform>(); p && !replay_) p->setCanQuit(platform::canQuit());
        SDL_GetWindowSize(display_.window, &ww_, &wh_);
        SDL_GL_GetDrawableSize(display_.window, &pw_, &ph_);
        if (!replay_) {
            applyScreen(session_->world());
            if (o_.level) preselectLevel(o_.flow, *o_.level);
            if (endsWith(o_.scene, ".json")) session_->world().loadSceneFileNow(o_.scene);
            else session_->start(o_.scene.empty() ? std::string("0") : o_.scene);
        }
    } catch (const engine::LoadError& e) {
        engine::Debug::LogError(e.what());
        session_.reset();
        return code_ = 2;
    }
    engine::World& world = session_->world();
    renderer_ = std::make_unique<engine::render::Renderer>();
    std::string error;
    if (!renderer_->init(error)) {
        std::fprintf(stderr, "skybus: %s\n", error.c_str());
        code_ = 3;
    }
    deferPresent_ = renderer_->softwareRasteriser() && !platform::showsFrameOnReturn();
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ = true;
    ImGui::GetIO().IniFilename = nullptr; // no imgui.ini beside the binary
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(display_.window, display_.gl);
    ImGui_ImplOpenGL3_Init(engine::render::glslVersionLine());
    // The backend makes its shaders and buffers now, with a font texture of ImGui's small
    // built-in font that it gives back at once: the UI's fonts go up as the painter's own texture
    // (one byte a texel, the CPU copies freed), where the backend's would be four bytes a texel
    // with ImGui's two CPU copies of the atlas kept for the whole run.
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    painter_ = std::make_unique<engine::render::UiPainter>();
    painter_->loadFonts();

    engine::KeyBindings keys = engine::KeyBindings::defaults();
    std::filesystem::path folder = so.dataDir;
    if (!keys.loadFile(folder / "input_bindings.json", error))
        for (size_t from = 0; from <= error.size();) { // one line per problem
            size_t end = std::min(error.find('\n', from), error.size());
            engine::Debug::LogError(error.substr(from, end - from));
            from = end + 1;
        }
    input_ = std::make_unique<SdlInput>(std::move(keys));
    input_->openControllers();
    input_->attach(world, platform::touchScreen() ? engine::InputDevice::Touch : engine::InputDevice::Keys);
    if (!fixedSteps_ && !replay_) {
        // Tilt steering from the accelerometer (desktop) or the page's device orientation.
        input_->openAccelerometer();
        platform::onTilt([this](float beta, float gamma, int angle) {
            if (auto* in = session_->world().service<engine::Input>())
                in->setTiltReading(engine::TiltSteering::upFromOrientation(beta, gamma), angle);
        });
        // Haptic pulses: the phone's motor where the browser has one, else the controllers' rumble.
        if (auto* h = world.service<engine::Haptics>())
            h->setMotor([this](int ms, float strength) {
                const bool phone = platform::vibrate(ms);
                return input_->rumble(ms, strength) || phone;
            });
    }
    if (!fixedSteps_)
        if (auto* a = world.service<engine::AudioSystem>()) audio_.open(*a);
    statTimes_.reserve(static_cast<size_t>(o_.frameStats.value_or(0)));
    statCpu_.reserve(statTimes_.capacity());
    world.renderHook = [this](engine::World& w) { draw(w); };
    if (!fixedSteps_ && !replay_)
        platform::onBackground([this](bool hidden) {
            if (hidden) toBackground();
            else toForeground();
        });
    if (engine::Store* store = world.store()) savesSeen_ = store->writeCount();
    last_ = SDL_GetPerformanceCounter();
    running_ = code_ == 0;
    return code_;
}

void WindowedGame::applyScreen(engine::World& w) {
    auto* p = w.service<engine::Platform>();
    if (!p) return;
    p->setScreenSize(pw_, ph_);
    const float ratio = o_.pixelRatio ? *o_.pixelRatio : platform::pixelRatio(display_.window);
    p->setPixelRatio(ratio);
    const platform::CssInsets css = platform::safeInsets();
    const engine::ScreenInsets phone = engine::phoneSafeInsets(pw_, ph_, ratio);
    p->setSafeInsets({std::max(css.left * ratio, phone.left), std::max(css.right * ratio, phone.right),
                      std::max(css.top * ratio, phone.top), std::max(css.bottom * ratio, phone.bottom)});
}

void WindowedGame::draw(engine::World& w) {
    // A screenshot alone draws only the frame it keeps; frame statistics draw every frame.
    if (!o_.screenshot.empty() && !o_.frameStats && !wantShot_) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The UI is laid out in drawable pixels: ImGui draws in them too, also where the window's
    // units are larger (a phone's device pixel ratio, a high-density desktop screen).
    ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(pw_), static_cast<float>(ph_));
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    painter_->paint(w, dl, static_cast<float>(ph_), renderer_->cache());
    drawOverlays(w, *ImGui::GetForegroundDrawList(), static_cast<float>(ph_));
    if (showStats_) {
        char buf[200];
        const auto& s = renderer_->stats();
        std::snprintf(buf, sizeof buf,
                      "%.0f fps  p50 %.1f ms  p99 %.1f ms\n%d draws, %d shadow, %d culled, %d sprites\n"
                      "%ld triangles, %ld in shadows",
                      1000.0f / std::max(times_.percentile(0.5f), 0.01f), times_.percentile(0.5f),
                      times_.percentile(0.99f), s.draws, s.shadowDraws, s.culled, s.billboards, s.triangles,
                      s.shadowTriangles);
        ImDrawList& fg = *ImGui::GetForegroundDrawList();
        fg.AddRectFilled(ImVec2(6, 6), ImVec2(330, 66), IM_COL32(0, 0, 0, 150), 4);
        fg.AddText(ImVec2(12, 10), IM_COL32(255, 255, 120, 255), buf);
    }
    if (showInspector_) drawInspector(w);
    ImGui::Render();
    drawCpuSeconds_ += static_cast<double>(SDL_GetPerformanceCounter() - start) / freq_;
    const engine::render::Target target{0, pw_, ph_};
    if (deferPresent_) {
        // The view culled and the shadow map under way before the frame before is shown.
        renderer_->prepare(w, target);
        presentPending();
    }
    renderer_->render(w, target);
    drawCpuSeconds_ += renderer_->stats().listSeconds;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    framePending_ = true;
    if (deferPresent_) glFlush(); // the GL starts on this frame while the next one steps
    drawSeconds_ += static_cast<double>(SDL_GetPerformanceCounter() - start) / freq_;
}

void WindowedGame::presentPending() {
    if (!framePending_) return;
    framePending_ = false;
    SDL_GL_SwapWindow(display_.window);
    // Figures time every frame to its last pixel, as a swap that waits for the picture would.
    if (o_.frameStats) glFinish();
}

void WindowedGame::toBackground() {
    if (!focused_) return; // already there (the page both loses focus and hides)
    engine::World& world = session_->world();
    focused_ = false;
    presentPending(); // the last picture stays up while the game waits
    input_->releaseAll(world);
    // The level pauses behind the player's back: no full-screen ad waits for them on their return.
    auto* overlays = world.service<engine::PlatformOverlays>();
    if (overlays) overlays->holdFullScreenAds(true);
    if (engine::GameObject* p = world.find("PauseButton")) {
        if (auto* b = p->GetComponent<engine::Button>()) engine::UiSystem::click(*b);
    }
    audio_.setPaused(true);
    if (engine::Store* store = world.store(); store && platform::backgroundMayBeTheEnd()) {
        store->commit(); // the game may never come back
        savesSeen_ = store->writeCount();
        platform::savesWritten();
    }
    if (platform::publishesStatus()) platform::publishStatus(pageStatus(world, {ww_, wh_, pw_, ph_}, frame_, true));
}

void WindowedGame::toForeground() {
    if (focused_) return;
    focused_ = true;
    if (auto* overlays = session_->world().service<engine::PlatformOverlays>()) overlays->holdFullScreenAds(false);
    audio_.setPaused(false);
    last_ = SDL_GetPerformanceCounter();
}

void WindowedGame::shoot(engine::World& world) {
    const bool ok = writePng(o_.screenshot, pw_, ph_);
    std::printf("screenshot: %s (%d x %d) after %ld frames, %.2f s, scene \"%s\"\n",
                ok ? o_.screenshot.c_str() : "FAILED", pw_, ph_, frame_, world.time().time,
                world.activeSceneName().c_str());
    code_ = ok ? 0 : 1;
}

void WindowedGame::frameStatsDone() {
    const Spread whole = spreadOf(statTimes_), cpu = spreadOf(statCpu_);
    const auto& drawn = renderer_->stats();
    std::printf("frame-stats: %zu frames at %d x %d, scene \"%s\": p50 %.3f ms, p99 %.3f ms, mean %.3f ms; "
                "last frame %d draws, %d shadow draws, %d culled, %ld triangles, %ld shadow triangles; "
                "game CPU p50 %.3f ms, p99 %.3f ms, mean %.3f ms\n",
                statTimes_.size(), pw_, ph_, session_->world().activeSceneName().c_str(), whole.p50, whole.p99,
                whole.mean, drawn.draws, drawn.shadowDraws, drawn.culled, drawn.triangles, drawn.shadowTriangles,
                cpu.p50, cpu.p99, cpu.mean);
    const engine::MemoryUse mem = engine::memoryUse();
    if (mem.residentKiB > 0)
        std::printf("frame-stats memory: peak %ld KiB resident; now %ld KiB: GL driver's files %ld KiB, other "
                    "files %ld KiB, anonymous %ld KiB (heap blocks in use %ld KiB)\n",
                    mem.peakKiB, mem.residentKiB, mem.glDriverFilesKiB, mem.otherFilesKiB, mem.anonymousKiB,
                    mem.heapInUseKiB);
    running_ = false;
}

bool WindowedGame::frame() {
    engine::World& world = session_->world();
    if (!running_ || world.quitRequested()) return false;
    SDL_GetWindowSize(display_.window, &ww_, &wh_);
    SDL_GL_GetDrawableSize(display_.window, &pw_, &ph_);
    ImGui::GetIO().FontGlobalScale = 1;
    if (!replay_) {
        applyScreen(world); // a replay keeps the screen it was played on
        data_ = platform::dataArrived();
    }
    if (tape_) {
        if (auto* p = world.service<engine::Platform>())
            tape_->screen(p->width(), p->height(), p->pixelRatio(), p->safeInsets());
        tape_->dataArrived(data_);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT) running_ = false;
        else if (replay_ && e.type != SDL_KEYDOWN) {
            // A replay takes no input but its own: only the window's own keys below.
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !fixedSteps_) {
            toBackground();
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            toForeground();
        } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3) {
            showStats_ = !showStats_;
        } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F1) {
            showInspector_ = !showInspector_;
        } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F4) {
            renderer_->showDebugLines = !renderer_->showDebugLines;
        } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) {
            fullscreen_ = !fullscreen_;
            SDL_SetWindowFullscreen(display_.window, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        } else if (!replay_) {
            bool imguiWants = showInspector_ && (ImGui::GetIO().WantCaptureMouse || ImGui::GetIO().WantCaptureKeyboard);
            if (!imguiWants) input_->handle(e, world, ww_, wh_, pw_, ph_);
        }
    }
    if (auto* in = world.service<engine::Input>(); in && in->tiltEnabled() != tiltWanted_) {
        tiltWanted_ = in->tiltEnabled();
        platform::wantTilt(tiltWanted_);
    }
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last_) / freq_);
    last_ = now;
    times_.add(dt);
    if (o_.frameStats) {
        // One frame as the player gets it: the step, the drawing, and the GL work done (on a CPU
        // rasteriser, the frame before's, which it did while this one stepped); and of it the
        // game's own CPU work, the same on every GL (the step, the draw list, the UI).
        drawSeconds_ = drawCpuSeconds_ = 0;
        const Uint64 t0 = SDL_GetPerformanceCounter();
        world.step(o_.frameTime);
        const bool timed = ++frame_ > kStatsWarmup;
        const bool last = timed && statTimes_.size() + 1 >= static_cast<size_t>(*o_.frameStats);
        // The last frame's picture, as play drew it after all the others (before a swap leaves
        // the back buffer undefined).
        if (last && !o_.screenshot.empty()) shoot(world);
        if (!deferPresent_) presentPending();
        const double step = static_cast<double>(SDL_GetPerformanceCounter() - t0) / freq_;
        if (timed) {
            statTimes_.push_back(static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - t0) / freq_));
            statCpu_.push_back(static_cast<float>(step - drawSeconds_ + drawCpuSeconds_));
        }
        if (last) frameStatsDone();
        return true;
    }
    if (replay_) {
        // At the pace it was played: a recorded frame only once the real clock has caught up
        // with the recording's (never faster; a slow machine plays it slower).
        if (!fixedSteps_) {
            replayAhead_ -= dt;
            if (replayAhead_ > 0 && frame_ < replay_->frames) {
                SDL_Delay(1);
                return true;
            }
            if (static_cast<size_t>(frame_) < replay_->frameMicros.size())
                replayAhead_ =
                    std::max(replayAhead_, 0.0) + frameSeconds(replay_->frameMicros[static_cast<size_t>(frame_)]);
            else replayAhead_ = std::max(replayAhead_, 0.0) + replay_->frameTime;
        }
        // With --screenshot: the picture of the run's last frame.
        wantShot_ = !o_.screenshot.empty() && frame_ + 1 == replay_->frames;
        replayFrame(world);
        if (wantShot_) shoot(world);
    } else if (!o_.screenshot.empty()) {
        // Fixed steps, so the picture is the same on a slow software renderer.
        wantShot_ = world.time().unscaledTime + o_.frameTime * 1.5 > shotSeconds_;
        world.step(o_.frameTime);
        ++frame_;
        if (wantShot_) {
            shoot(world);
            running_ = false;
        }
    } else if (focused_) {
        if (tape_) tape_->step(dt);
        else world.stepMeasured(dt);
        ++frame_;
        if (replayWanted_) {
            saveReplay(*replayWanted_);
            replayWanted_.reset();
        }
    } else {
        if (platform::sleepsWhenUnfocused()) SDL_Delay(30); // out of focus: the clock stands still
        return true;
    }
    if (engine::Store* store = world.store(); store && store->writeCount() != savesSeen_) {
        savesSeen_ = store->writeCount();
        platform::savesWritten();
    }
    // The status follows the game a few times a second of real time: every frame when frames are
    // slow, so whoever waits on the game's clock or position waits one frame at most.
    if (platform::publishesStatus() && (frame_ == 1 || world.time().unscaledTime >= statusDue_)) {
        platform::publishStatus(pageStatus(world, {ww_, wh_, pw_, ph_}, frame_, false));
        statusDue_ = world.time().unscaledTime + kStatusEvery;
    }
    if (!deferPresent_) presentPending();
    return true;
}

void WindowedGame::replayFrame(engine::World& world) {
    if (frame_ >= replay_->frames) {
        std::printf("replay %s: %ld frames, state hash: %s\n", replayMissed_ ? "DIVERGED" : "done", frame_,
                    hexHash(stateHash(world, session_->store())).c_str());
        code_ = replayMissed_ ? 1 : 0;
        running_ = false;
        return;
    }
    replayMissed_ += app::replayFrame(world, *replay_, frame_, replayNext_, std::cerr);
    ++frame_;
}

void WindowedGame::saveReplay(const runs::RunId& run) {
    // The browser hands the file to the player as a download; a desktop keeps it in the save folder.
    const bool download = platform::downloadsFiles();
    const std::filesystem::path folder =
        download ? std::filesystem::path("/tmp") : std::filesystem::path(platform::saveFolder(o_.dataDir)) / "replays";
    const SavedReplay saved =
        app::saveReplay(*tape_, session_->world(), session_->store(), o_.flow, run, folder, std::time(nullptr));
    if (!saved.ok) {
        if (!saved.error.empty()) engine::Debug::LogError(saved.error);
        SaveReplayButton::answer(tape_->full() ? saved.error : "The replay could not be saved");
        return;
    }
    std::printf("replay saved: %s (%ld frames, state hash: %s)\n", saved.file.c_str(), saved.frames,
                saved.hash.c_str());
    if (download) {
        const bool ok = platform::download(saved.file, saved.name);
        std::error_code ec;
        std::filesystem::remove(saved.file, ec);
        SaveReplayButton::answer(ok ? "Downloaded " + saved.name : "The replay could not be downloaded");
        return;
    }
    SaveReplayButton::answer("Saved replays/" + saved.name);
}

int WindowedGame::finish() {
    SaveReplayButton::request = nullptr;
    engine::Content::setSource(nullptr);
    tape_.reset();
    if (session_) {
        session_->world().renderHook = nullptr;
        audio_.close(); // before the world and its audio service go
        if (imgui_) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (renderer_) renderer_->cache().release();
        platform::onBackground(nullptr);
    }
    renderer_.reset();
    painter_.reset();
    input_.reset();
    session_.reset(); // commits the last progress
    platform::savesWritten();
    return code_;
}

} // namespace

int runWindowed(const Options& options) {
    Options o = options;
    std::optional<Recording> replay;
    if (!o.replay.empty()) {
        std::string error;
        replay = readRecording(o.replay, error);
        if (!replay) {
            std::fprintf(stderr, "replay: %s\n", error.c_str());
            return 2;
        }
        // The window takes the size of the screen the run was played on, so the game is laid out
        // as the player saw it.
        for (const InputEvent& e : replay->events)
            if (e.kind == InputEvent::Kind::Screen) {
                o.width = e.width;
                o.height = e.height;
                o.pixelRatio = e.value;
                break;
            }
    }
    const bool fixedSteps = !o.screenshot.empty() || o.frameStats;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // fingers come as fingers only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    platform::chooseVideoDriver(fixedSteps); // a picture or figures need no display
    Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (fixedSteps ? 0 : SDL_INIT_GAMECONTROLLER);
    if (SDL_Init(systems) != 0) {
        std::fprintf(stderr, "skybus: no video (%s)\n", SDL_GetError());
        return 3;
    }
    platform::Display display;
    std::string error;
    if (!platform::openDisplay("Skybus Rescue", o.width, o.height, o.fullscreen && !fixedSteps, display, error)) {
        std::fprintf(stderr, "skybus: %s\n", error.c_str());
        SDL_Quit();
        return 3;
    }
    SDL_GL_SetSwapInterval(fixedSteps ? 0 : 1);

    auto game = std::make_shared<WindowedGame>(o, display, std::move(replay));
    auto code = std::make_shared<int>(game->start());
    auto done = [game, display, code]() mutable {
        *code = game->finish();
        game.reset();
        platform::closeDisplay(display);
        SDL_Quit();
        platform::ended(*code);
    };
    if (*code != 0) {
        done();
        return *code;
    }
    platform::runFrames([game] { return game->frame(); }, std::move(done));
    return platform::framesOutliveCaller() ? 0 : *code;
}

} // namespace app
