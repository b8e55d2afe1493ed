#include "app/window.h"

#include <epoxy/gl.h>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/sdl_audio.h"
#include "app/sdl_input.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/platform/overlays.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"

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

ImU32 rgba(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

/// The platform stand-ins' overlays: banners and native boxes where they are placed, the
/// full-screen ones over everything with their close box.
void drawOverlays(engine::World& world, ImDrawList& dl, float screenH) {
    auto* overlays = world.service<engine::PlatformOverlays>();
    if (!overlays) return;
    const double now = overlays->now();
    for (const engine::PlatformOverlay& o : overlays->items()) {
        ImVec2 a(o.rect.x, screenH - o.rect.y - o.rect.h), b(o.rect.x + o.rect.w, screenH - o.rect.y);
        using K = engine::OverlayKind;
        bool full = o.fullScreen();
        ImU32 bg = o.kind == K::Leaderboard ? rgba(18, 28, 48, 240)
                   : full                   ? rgba(12, 12, 16, 235)
                                            : rgba(250, 250, 245, 235);
        ImU32 fg = full ? rgba(240, 240, 240) : rgba(30, 30, 30);
        dl.AddRectFilled(a, b, bg, full ? 0 : 4);
        if (!full) dl.AddRect(a, b, rgba(60, 120, 200), 4, 0, 2);
        float titlePx = full ? 40 : std::clamp(o.rect.h * 0.35f, 10.0f, 24.0f);
        float y = full ? a.y + (b.y - a.y) * 0.3f : a.y + 4;
        auto centred = [&](const std::string& s, float px, float yy, ImU32 col) {
            ImFont* f = ImGui::GetFont();
            ImVec2 sz = f->CalcTextSizeA(px, FLT_MAX, 0, s.c_str());
            dl.AddText(f, px, ImVec2((a.x + b.x - sz.x) * 0.5f, yy), col, s.c_str());
        };
        if (!full) {
            dl.AddRectFilled(ImVec2(a.x + 4, a.y + 4), ImVec2(a.x + 30, a.y + 18), rgba(250, 200, 40), 2);
            dl.AddText(ImGui::GetFont(), 11, ImVec2(a.x + 8, a.y + 5), rgba(30, 30, 30), "AD");
        }
        centred(o.title, titlePx, y, fg);
        centred(o.detail, titlePx * 0.6f, y + titlePx * 1.3f, full ? rgba(200, 200, 200) : rgba(80, 80, 80));
        if (o.kind == K::VideoAd || o.kind == K::RewardedVideo) {
            float total = static_cast<float>(o.endsAt - o.shownAt);
            float left = static_cast<float>(std::max(0.0, o.endsAt - now));
            if (total > 0) {
                float w = (b.x - a.x) * 0.6f, x0 = (a.x + b.x - w) * 0.5f, yb = a.y + (b.y - a.y) * 0.7f;
                dl.AddRectFilled(ImVec2(x0, yb), ImVec2(x0 + w, yb + 10), rgba(70, 70, 70), 5);
                dl.AddRectFilled(ImVec2(x0, yb), ImVec2(x0 + w * (1 - left / total), yb + 10), rgba(90, 200, 90), 5);
                char buf[64];
                std::snprintf(buf, sizeof buf, o.kind == K::RewardedVideo ? "Reward in %.0f s" : "Video ends in %.0f s",
                              std::ceil(left));
                centred(buf, 24, yb + 20, fg);
            }
        }
        if (o.kind == K::Leaderboard) {
            float ry = y + titlePx * 2.6f;
            for (const auto& row : o.rows) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "%3d   %-24s %10lld", row.rank, row.player.c_str(),
                              static_cast<long long>(row.score));
                centred(buf, 24, ry, fg);
                ry += 30;
                if (ry > b.y - 40) break;
            }
        }
        if (o.closable) {
            engine::OverlayRect c = engine::PlatformOverlays::closeBox(o);
            ImVec2 ca(c.x, screenH - c.y - c.h), cb(c.x + c.w, screenH - c.y);
            ImVec2 m((ca.x + cb.x) * 0.5f, (ca.y + cb.y) * 0.5f);
            float r = std::min(c.w, c.h) * 0.32f;
            dl.AddCircleFilled(m, r * 1.3f, rgba(255, 255, 255, 60), 24);
            dl.AddLine(ImVec2(m.x - r * 0.6f, m.y - r * 0.6f), ImVec2(m.x + r * 0.6f, m.y + r * 0.6f),
                       rgba(255, 255, 255), 3);
            dl.AddLine(ImVec2(m.x - r * 0.6f, m.y + r * 0.6f), ImVec2(m.x + r * 0.6f, m.y - r * 0.6f),
                       rgba(255, 255, 255), 3);
        }
    }
}

/// F1: the objects of the world, their active flags and their components' fields.
void drawInspector(engine::World& world) {
    ImGui::SetNextWindowSize(ImVec2(420, 520), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Inspector (F1)")) {
        ImGui::End();
        return;
    }
    ImGui::Text("scene %d \"%s\", %zu objects, t = %.2f s", world.activeSceneIndex(), world.activeSceneName().c_str(),
                world.objectCount(), world.time().time);
    struct Walk {
        static void node(engine::GameObject& go) {
            ImGui::PushID(&go);
            bool active = go.activeSelf();
            if (ImGui::Checkbox("##active", &active)) go.SetActive(active);
            ImGui::SameLine();
            ImGuiTreeNodeFlags flags = go.transform().childCount() == 0 ? ImGuiTreeNodeFlags_Leaf : 0;
            if (!go.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(150, 150, 150, 255));
            bool open = ImGui::TreeNodeEx(go.name().c_str(), flags);
            if (!go.activeInHierarchy()) ImGui::PopStyleColor();
            if (open) {
                for (const auto& c : go.components()) {
                    if (ImGui::TreeNode(c.get(), "%s%s", c->typeName().c_str(), c->enabled() ? "" : " (disabled)")) {
                        for (const engine::FieldInfo& f : c->type().fields) {
                            std::string v = f.write(*c).dump();
                            if (v.size() > 80) v = v.substr(0, 77) + "...";
                            ImGui::TextWrapped("%s: %s", f.name.c_str(), v.c_str());
                        }
                        ImGui::TreePop();
                    }
                }
                for (engine::Transform* child : go.transform().children()) node(child->gameObject());
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
    };
    for (engine::GameObject* root : world.roots()) Walk::node(*root);
    ImGui::End();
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

} // namespace

int runWindowed(const Options& o) {
    // Fixed steps, no sound, no vsync: a screenshot, or frame statistics (every frame drawn).
    const bool fixedSteps = !o.screenshot.empty() || o.frameStats;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // fingers come as fingers only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (fixedSteps ? 0 : SDL_INIT_GAMECONTROLLER);
    if (SDL_Init(systems) != 0) {
        std::fprintf(stderr, "skybus: no video (%s)\n", SDL_GetError());
        return 3;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen && !fixedSteps) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow("Skybus Rescue", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "skybus: no OpenGL 3.3 window (%s)\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 3;
    }
    SDL_GL_SetSwapInterval(fixedSteps ? 0 : 1);

    int code = 0;
    {
        game::SessionOptions so;
        so.flow = o.flow;
        so.dataDir = o.dataDir;
        std::unique_ptr<game::Session> session;
        try {
            session = std::make_unique<game::Session>(so);
            if (o.level) preselectLevel(o.flow, *o.level);
            if (endsWith(o.scene, ".json")) session->world().loadSceneFileNow(o.scene);
            else session->start(o.scene.empty() ? std::string("0") : o.scene);
        } catch (const engine::LoadError& e) {
            engine::Debug::LogError(e.what());
            session.reset();
            code = 2;
        }
        if (session) {
            engine::World& world = session->world();
            engine::render::Renderer renderer;
            std::string error;
            if (!renderer.init(error)) {
                std::fprintf(stderr, "skybus: %s\n", error.c_str());
                code = 3;
            }
            IMGUI_CHECKVERSION();
            ImGui::CreateContext();
            ImGui::GetIO().IniFilename = nullptr; // no imgui.ini beside the binary
            ImGui::StyleColorsDark();
            ImGui_ImplSDL2_InitForOpenGL(window, gl);
            ImGui_ImplOpenGL3_Init("#version 330 core");
            engine::render::UiPainter painter;
            painter.loadFonts();

            engine::KeyBindings keys = engine::KeyBindings::defaults();
            std::filesystem::path folder = o.dataDir.empty() ? std::filesystem::path(engine::Store::defaultFolder())
                                                             : std::filesystem::path(o.dataDir);
            if (!keys.loadFile(folder / "input_bindings.json", error)) engine::Debug::LogError(error);
            SdlInput input(std::move(keys));
            input.openControllers();
            SdlAudio audio;
            if (!fixedSteps)
                if (auto* a = world.service<engine::AudioSystem>()) audio.open(*a);

            bool showStats = false, showInspector = false, focused = true, fullscreen = o.fullscreen && !fixedSteps;
            FrameTimes times;
            int pw = o.width, ph = o.height, ww = o.width, wh = o.height;
            const double shotSeconds = o.seconds ? *o.seconds : 2.0;
            long frame = 0;
            bool wantShot = false;

            std::vector<float> statTimes;
            statTimes.reserve(static_cast<size_t>(o.frameStats.value_or(0)));
            constexpr long kStatsWarmup = 60; // frames run before the timed ones (first uploads, caches)

            world.renderHook = [&](engine::World& w) {
                if (!o.screenshot.empty() && !wantShot) return; // only the frame that is kept is drawn
                engine::render::Target target{0, pw, ph};
                renderer.render(w, target);
                ImGui_ImplOpenGL3_NewFrame();
                ImGui_ImplSDL2_NewFrame();
                ImGui::NewFrame();
                ImDrawList& dl = *ImGui::GetBackgroundDrawList();
                painter.paint(w, dl, static_cast<float>(ph), renderer.cache());
                drawOverlays(w, *ImGui::GetForegroundDrawList(), static_cast<float>(ph));
                if (showStats) {
                    char buf[200];
                    const auto& s = renderer.stats();
                    std::snprintf(buf, sizeof buf,
                                  "%.0f fps  p50 %.1f ms  p99 %.1f ms\n%d draws, %d shadow, %d culled, %d sprites\n"
                                  "%ld triangles, %ld in shadows",
                                  1000.0f / std::max(times.percentile(0.5f), 0.01f), times.percentile(0.5f),
                                  times.percentile(0.99f), s.draws, s.shadowDraws, s.culled, s.billboards, s.triangles,
                                  s.shadowTriangles);
                    ImDrawList& fg = *ImGui::GetForegroundDrawList();
                    fg.AddRectFilled(ImVec2(6, 6), ImVec2(330, 66), IM_COL32(0, 0, 0, 150), 4);
                    fg.AddText(ImVec2(12, 10), IM_COL32(255, 255, 120, 255), buf);
                }
                if (showInspector) drawInspector(w);
                ImGui::Render();
                ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            };

            Uint64 last = SDL_GetPerformanceCounter();
            const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
            bool running = code == 0;
            while (running && !world.quitRequested()) {
                SDL_GetWindowSize(window, &ww, &wh);
                SDL_GL_GetDrawableSize(window, &pw, &ph);
                ImGui::GetIO().FontGlobalScale = 1;
                if (auto* in = world.service<engine::Input>()) in->setScreenSize(pw, ph);
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    ImGui_ImplSDL2_ProcessEvent(&e);
                    if (e.type == SDL_QUIT) running = false;
                    else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !fixedSteps) {
                        focused = false;
                        input.releaseAll(world);
                        // A level pauses through its own pause button; elsewhere the clock stops.
                        if (engine::GameObject* p = world.find("pauseButton")) {
                            if (auto* b = p->GetComponent<engine::Button>()) engine::UiSystem::click(*b);
                        }
                        audio.setPaused(true);
                    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        focused = true;
                        audio.setPaused(false);
                        last = SDL_GetPerformanceCounter();
                    } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3) {
                        showStats = !showStats;
                    } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F1) {
                        showInspector = !showInspector;
                    } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F4) {
                        renderer.showDebugLines = !renderer.showDebugLines;
                    } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) {
                        fullscreen = !fullscreen;
                        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    } else {
                        bool imguiWants =
                            showInspector && (ImGui::GetIO().WantCaptureMouse || ImGui::GetIO().WantCaptureKeyboard);
                        if (!imguiWants) input.handle(e, world, ww, wh, pw, ph);
                    }
                }
                Uint64 now = SDL_GetPerformanceCounter();
                float dt = static_cast<float>(static_cast<double>(now - last) / freq);
                last = now;
                times.add(dt);
                if (o.frameStats) {
                    // One frame as the player gets it: the step, the drawing, and the GL work done.
                    const Uint64 t0 = SDL_GetPerformanceCounter();
                    world.step(o.frameTime);
                    SDL_GL_SwapWindow(window);
                    glFinish();
                    if (++frame > kStatsWarmup)
                        statTimes.push_back(
                            static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - t0) / freq));
                    if (statTimes.size() >= static_cast<size_t>(*o.frameStats)) {
                        std::sort(statTimes.begin(), statTimes.end());
                        double sum = 0;
                        for (float t : statTimes) sum += t;
                        auto at = [&](double p) {
                            return statTimes[std::min(statTimes.size() - 1,
                                                      static_cast<size_t>(p * static_cast<double>(statTimes.size())))] *
                                   1000;
                        };
                        const auto& drawn = renderer.stats();
                        std::printf(
                            "frame-stats: %zu frames at %d x %d, scene \"%s\": p50 %.3f ms, p99 %.3f ms, mean %.3f ms; "
                            "last frame %d draws, %d shadow draws, %d culled, %ld triangles, %ld shadow triangles\n",
                            statTimes.size(), pw, ph, world.activeSceneName().c_str(), at(0.5), at(0.99),
                            sum / static_cast<double>(statTimes.size()) * 1000, drawn.draws, drawn.shadowDraws,
                            drawn.culled, drawn.triangles, drawn.shadowTriangles);
                        running = false;
                    }
                    continue;
                }
                if (!o.screenshot.empty()) {
                    // Fixed steps, so the picture is the same on a slow software renderer.
                    wantShot = world.time().unscaledTime + o.frameTime * 1.5 > shotSeconds;
                    world.step(o.frameTime);
                    ++frame;
                    if (wantShot) {
                        bool ok = writePng(o.screenshot, pw, ph);
                        std::printf("screenshot: %s (%d x %d) after %ld frames, %.2f s, scene \"%s\"\n",
                                    ok ? o.screenshot.c_str() : "FAILED", pw, ph, frame, world.time().time,
                                    world.activeSceneName().c_str());
                        code = ok ? 0 : 1;
                        running = false;
                    }
                } else if (focused) {
                    world.stepMeasured(dt);
                } else {
                    SDL_Delay(30); // out of focus: the clock stands still
                    continue;
                }
                SDL_GL_SwapWindow(window);
            }
            world.renderHook = nullptr;
            audio.close(); // before the world and its audio service go
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
            renderer.cache().release();
        }
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}

} // namespace app
