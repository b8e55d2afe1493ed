#pragma once
// What the windowed game needs from the machine it runs on, with one side per build: the desktop
// (desktop.cpp: an OpenGL 3.3 core window, a `while` loop) and the browser (web.cpp: a WebGL 2
// canvas, frames driven by the page, saves in IndexedDB). The game code above it is the same.
//
// Input and audio come through SDL on both sides (app/sdl_input, app/sdl_audio); opening a web
// address goes through SDL_OpenURL (engine/platform), which opens a new tab in the browser.

#include <functional>
#include <string>

struct SDL_Window;

namespace app::platform {

/// A window with a current GL context.
struct Display {
    SDL_Window* window = nullptr;
    void* gl = nullptr; // SDL_GLContext
};

/// Before SDL_Init: where a run only makes pictures or figures (`offscreen`) and the desktop has no
/// display, SDL's offscreen driver rather than probing display servers whose client libraries
/// write their own errors. The browser always draws on its page's canvas.
void chooseVideoDriver(bool offscreen);

/// Opens the window and its GL context: desktop OpenGL 3.3 core, or in the browser OpenGL ES 3.0
/// (WebGL 2) on the page's canvas, sized by the page. False with `error` set when none can be made.
bool openDisplay(const char* title, int width, int height, bool fullscreen, Display& out, std::string& error);
void closeDisplay(Display& display);

/// Calls `frame` until it returns false, then `done` once. The desktop loops here and returns
/// after `done`; the browser returns at once and calls `frame` from the page's animation frames,
/// so whatever the two use must outlive the caller.
void runFrames(std::function<bool()> frame, std::function<void()> done);
/// True where runFrames returns before the game ends (the browser): the exit code then comes
/// through `ended`, not from main.
bool framesOutliveCaller();

// Where the two sides differ in what the window loop should do, one choice each (the browser
// answers true to all four today, the desktop false; a phone port answers each on its own).
/// The frame is shown when the frame callback returns, whatever the swap does (a page's animation
/// frame), so holding the swap back until the next frame has stepped gains nothing.
bool showsFrameOnReturn();
/// Going to the background may be the end: nothing tells the game before it is killed (a hidden
/// tab, a phone's home screen), so the store commits when it goes.
bool backgroundMayBeTheEnd();
/// The loop is the game's own, so while the window is out of focus it sleeps between frames (the
/// page's frames are paced by the browser, which slows a hidden page itself).
bool sleepsWhenUnfocused();
/// Someone outside reads the game's status as it plays (the page's `window.skybusStatus`).
bool publishesStatus();

/// Calls `handler(true)` when the game goes to the background (the page is hidden: another tab,
/// the phone's home screen, a locked screen) and `handler(false)` when it is back, at the moment
/// it happens. The desktop has no such moment beyond losing focus, which the window's events tell.
void onBackground(std::function<void(bool hidden)> handler);

/// The folder saves go to: `chosen` when given, else the store's default; in the browser the
/// folder kept in IndexedDB.
std::string saveFolder(const std::string& chosen);
/// The store has just written to the save folder: make it last (the browser copies the folder
/// to IndexedDB; several calls while a copy runs are one more copy after it).
void savesWritten();

/// Pixels per CSS pixel of the window: in a browser the page's device pixel ratio (the canvas's
/// pixels over its CSS size); on a desktop the drawable's pixels over the window's units, or the
/// display's DPI over 96 where that is larger (never under 1).
float pixelRatio(SDL_Window* window);
/// The unsafe edges of the screen in CSS pixels: in a browser the page's safe-area insets (the
/// notch, rounded corners and home bar, under viewport-fit=cover); none on a desktop.
struct CssInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
};
CssInsets safeInsets();
/// Whether the game can close itself: a page cannot.
bool canQuit();

/// A small read-only status for whoever watches the game (the browser page exposes it as
/// `window.skybusStatus`; the desktop keeps none).
void publishStatus(const std::string& json);

/// The device's vibration motor, where the platform has one (the browser's vibration call):
/// false when there is none.
bool vibrate(int milliseconds);
/// Calls `reading(beta, gamma, screenAngle)` whenever the device reports how it is held (the
/// browser's device orientation, degrees, and the screen's rotation from portrait). The desktop
/// reads its accelerometer through SDL instead (SdlInput) and never calls it.
void onTilt(std::function<void(float beta, float gamma, int screenAngle)> reading);
/// Tilt steering is chosen (or no longer): where the browser asks the player before it reports
/// the device's orientation, the next tap asks.
void wantTilt(bool on);
/// The screen is a touch screen (a phone's browser): the hints name the on-screen buttons until
/// the player uses something else.
bool touchScreen();

/// Files the game makes for the player (a saved replay) are handed over as downloads (a browser)
/// rather than kept in the save folder (a desktop).
bool downloadsFiles();
/// Hands the file `file` to the player as a download named `name`; false where there are none.
bool download(const std::string& file, const std::string& name);
/// The share of the game's data that has arrived (engine::Content): 1 on a desktop, which has it
/// all; in the browser the first part is there when the game starts and the rest still downloads.
float dataArrived();

/// The game has ended on its own (the quit button): the page says so; the desktop just returns.
void ended(int exitCode);

} // namespace app::platform
