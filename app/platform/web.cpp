// The browser side of the platform seam: the page's canvas with an OpenGL ES 3.0 (WebGL 2)
// context, frames from the page's animation frames (emscripten_set_main_loop), saves in an in-memory
// folder that web/pre.js fills from IndexedDB before the game starts and hands to its save writer
// (a Worker that writes IndexedDB) after each commit.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>

#include "app/platform/platform.h"

namespace app::platform {

namespace {

constexpr const char* kSaveFolder = "/save"; // web/pre.js makes it and mirrors it into IndexedDB

struct Frames {
    std::function<bool()> frame;
    std::function<void()> done;
};
Frames* frames = nullptr;
std::function<void(bool)> backgroundHandler;
std::function<void(float, float, int)> tiltHandler;

EM_BOOL orientationChanged(int, const EmscriptenDeviceOrientationEvent* e, void*) {
    if (!tiltHandler) return EM_FALSE;
    // The screen's rotation from portrait: the page's screen orientation, else the older
    // window.orientation (which says -90 for the second landscape).
    // clang-format off
    int angle = EM_ASM_INT({
        if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
        return typeof window.orientation === 'number' ? window.orientation : 90;
    });
    // clang-format on
    if (angle < 0) angle += 360;
    tiltHandler(static_cast<float>(e->beta), static_cast<float>(e->gamma), angle);
    return EM_FALSE;
}

void oneFrame(void*) {
    if (!frames || frames->frame()) return;
    emscripten_cancel_main_loop();
    std::unique_ptr<Frames> last(frames);
    frames = nullptr;
    last->done();
}

/// SDL tells the page's visibility as window events; a watch hears them when they happen (no
/// frame runs while the page is hidden).
int watchVisibility(void*, SDL_Event* e) {
    if (e->type != SDL_WINDOWEVENT || !backgroundHandler) return 0;
    if (e->window.event == SDL_WINDOWEVENT_HIDDEN) backgroundHandler(true);
    else if (e->window.event == SDL_WINDOWEVENT_SHOWN) backgroundHandler(false);
    return 0;
}

} // namespace

void chooseVideoDriver(bool) {}

bool openDisplay(const char* title, int width, int height, bool, Display& out, std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The page sizes the canvas (all of the screen); the window follows it and the device's pixels.
    double cssW = width, cssH = height;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) {
        cssW = width;
        cssH = height;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    out.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(cssW),
                                  static_cast<int>(cssH), flags);
    out.gl = out.window ? SDL_GL_CreateContext(out.window) : nullptr;
    if (!out.gl) {
        error = std::string("no WebGL 2 context (") + SDL_GetError() + ")";
        if (out.window) SDL_DestroyWindow(out.window);
        out.window = nullptr;
        return false;
    }
    SDL_AddEventWatch(watchVisibility, nullptr);
    return true;
}

void closeDisplay(Display& display) {
    SDL_DelEventWatch(watchVisibility, nullptr);
    if (display.gl) SDL_GL_DeleteContext(display.gl);
    if (display.window) SDL_DestroyWindow(display.window);
    display = {};
}

void runFrames(std::function<bool()> frame, std::function<void()> done) {
    frames = new Frames{std::move(frame), std::move(done)};
    // 0: at the page's animation-frame rate (the display's refresh); false: return to the caller.
    emscripten_set_main_loop_arg(oneFrame, nullptr, 0, false);
}

bool framesOutliveCaller() { return true; }
bool showsFrameOnReturn() { return true; }
bool backgroundMayBeTheEnd() { return true; }
bool sleepsWhenUnfocused() { return false; }
bool publishesStatus() { return true; }

float pixelRatio(SDL_Window* window) {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    const double page = emscripten_get_device_pixel_ratio();
    const float ratio = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : static_cast<float>(page);
    return ratio < 0.5f ? 1.0f : ratio;
}

bool canQuit() { return false; }

void onBackground(std::function<void(bool)> handler) { backgroundHandler = std::move(handler); }

std::string saveFolder(const std::string& chosen) { return chosen.empty() ? kSaveFolder : chosen; }

// The page's side of these is JavaScript (web/pre.js); clang-format would split its operators.
// clang-format off
void savesWritten() {
    // The changed blocks go to the save writer at once; it writes them in order, one transaction at a time.
    EM_ASM({ if (typeof Module.skybusSyncSaves === 'function') Module.skybusSyncSaves(); });
}

float dataArrived() {
    // web/pre.js downloads the data the loading screen does not need while it shows.
    return static_cast<float>(EM_ASM_DOUBLE({ return Module.skybusDataArrived ? Module.skybusDataArrived() : 1; }));
}

void publishStatus(const std::string& json) {
    EM_ASM({ Module.skybusPublishStatus(UTF8ToString($0)); }, json.c_str());
}

CssInsets safeInsets() {
    // web/index.html keeps the page's safe-area insets in Module.skybusSafeInsets.
    CssInsets i;
    i.left = static_cast<float>(EM_ASM_DOUBLE({ return (Module.skybusSafeInsets || {}).left || 0; }));
    i.right = static_cast<float>(EM_ASM_DOUBLE({ return (Module.skybusSafeInsets || {}).right || 0; }));
    i.top = static_cast<float>(EM_ASM_DOUBLE({ return (Module.skybusSafeInsets || {}).top || 0; }));
    i.bottom = static_cast<float>(EM_ASM_DOUBLE({ return (Module.skybusSafeInsets || {}).bottom || 0; }));
    return i;
}

void ended(int exitCode) {
    EM_ASM({ if (typeof Module.skybusEnded === 'function') Module.skybusEnded($0); }, exitCode);
}
bool vibrate(int milliseconds) {
    // emscripten_vibrate says nothing back; the page knows whether the browser has the call.
    const int has = EM_ASM_INT({ return typeof navigator.vibrate === 'function' ? 1 : 0; });
    if (has) emscripten_vibrate(milliseconds);
    return has != 0;
}

void wantTilt(bool on) {
    // The page asks for the orientation permission on the next tap (web/index.html): a browser
    // that asks wants it asked from inside a tap's own handler.
    EM_ASM({ Module.skybusWantsTilt = $0 != 0; }, on ? 1 : 0);
}

bool touchScreen() {
    return EM_ASM_INT({ return (navigator.maxTouchPoints || 0) > 0 || 'ontouchstart' in window ? 1 : 0; }) != 0;
}
// clang-format on

// A saved replay: the file's bytes go to the page as a download (a link to a Blob, clicked once);
// the page's test reads it back from window.skybusLastDownload.
// clang-format off
EM_JS(int, skybusDownload, (const char* file, const char* name), {
    try {
        const text = FS.readFile(UTF8ToString(file), { encoding: 'utf8' });
        window.skybusLastDownload = { name: UTF8ToString(name), text: text };
        const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
        const a = document.createElement('a');
        a.href = url;
        a.download = UTF8ToString(name);
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
        return 1;
    } catch (e) {
        console.error('download: ' + e);
        return 0;
    }
});
// clang-format on

bool downloadsFiles() { return true; }

bool download(const std::string& file, const std::string& name) {
    return skybusDownload(file.c_str(), name.c_str()) != 0;
}

void onTilt(std::function<void(float, float, int)> reading) {
    tiltHandler = std::move(reading);
    emscripten_set_deviceorientation_callback(nullptr, EM_FALSE, tiltHandler ? orientationChanged : nullptr);
}

} // namespace app::platform
