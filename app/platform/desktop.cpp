// The desktop side of the platform seam: an SDL window with an OpenGL 3.3 core context, a loop.
#include <SDL.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/platform/platform.h"
#include "engine/store/store.h"

namespace app::platform {

void chooseVideoDriver(bool offscreen) {
    const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (offscreen && noDisplay && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

bool openDisplay(const char* title, int width, int height, bool fullscreen, Display& out, std::string& error) {
#if defined(__GLIBC__)
    // A software GL (Mesa's llvmpipe) bins every frame's triangles in fresh heap blocks and frees
    // them when the frame is drawn. glibc hands the freed top of the heap back to the kernel at
    // once, so each frame grew it again and faulted every page in anew, about 4 ms of a 720p frame
    // with the rasteriser's threads waiting. The game keeps what its heap has reached instead.
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    out.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    out.gl = out.window ? SDL_GL_CreateContext(out.window) : nullptr;
    if (!out.gl) {
        error = std::string("no OpenGL 3.3 window (") + SDL_GetError() + ")";
        if (out.window) SDL_DestroyWindow(out.window);
        out.window = nullptr;
        return false;
    }
    return true;
}

void closeDisplay(Display& display) {
    if (display.gl) SDL_GL_DeleteContext(display.gl);
    if (display.window) SDL_DestroyWindow(display.window);
    display = {};
}

void runFrames(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {
    }
    done();
}

bool framesOutliveCaller() { return false; }
bool showsFrameOnReturn() { return false; }
bool backgroundMayBeTheEnd() { return false; }
bool sleepsWhenUnfocused() { return true; }
bool publishesStatus() { return false; }

float pixelRatio(SDL_Window* window) {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    float ratio = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
    float dpi = 0;
    const int index = SDL_GetWindowDisplayIndex(window);
    // A window in units of its pixels on a dense display: its DPI tells how big a CSS pixel is.
    if (index >= 0 && SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) == 0 && dpi > 0 && ratio < 1.01f)
        ratio = dpi / 96.0f;
    return ratio < 1 ? 1.0f : ratio;
}

CssInsets safeInsets() { return {}; }

bool canQuit() { return true; }

void onBackground(std::function<void(bool)>) {}

std::string saveFolder(const std::string& chosen) { return chosen.empty() ? engine::Store::defaultFolder() : chosen; }

void savesWritten() {} // SQLite's own commit reached the disk

void publishStatus(const std::string&) {}

float dataArrived() { return 1; }

void ended(int) {}

bool vibrate(int) { return false; } // a controller's rumble is SdlInput's

void onTilt(std::function<void(float, float, int)>) {}

void wantTilt(bool) {}

bool touchScreen() { return false; }

bool downloadsFiles() { return false; }
bool download(const std::string&, const std::string&) { return false; }

} // namespace app::platform
