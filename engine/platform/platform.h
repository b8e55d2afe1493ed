#pragma once
// What the game asks of the device it runs on: open a web or store page, quit, and the screen's
// size and orientation. Also the entry points that put the platform stand-ins (ad networks,
// game service; see docs/platform.md) into a world.
//
// Pages are opened only for http://, https:// and market:// addresses (the menus' settings);
// anything else is refused with one error line. Nothing ever goes through a shell: with a real
// display the address goes to SDL_OpenURL, otherwise (headless, offscreen, tests) it is only
// recorded in openedUrls().

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/callback.h"

namespace engine {

enum class ScreenOrientation { Portrait, Landscape };

class Platform : public WorldService {
public:
    explicit Platform(World& world);

    /// The platform service of the current world (null without one).
    static Platform* get();

    // --- what game code calls (the current world's service) ----------------------------------
    /// Opens `url` in the system browser or store app. False (and one error line) when the
    /// address is refused or there is no platform service.
    static bool openURL(std::string_view url);
    /// Asks the current world to quit; the app loop then runs World::quit (OnApplicationQuit).
    static void quit();
    static int screenWidth();
    static int screenHeight();
    /// Landscape when the screen is at least as wide as it is tall.
    static ScreenOrientation orientation();
    /// Every address accepted by openURL in this world, oldest first (tests read it).
    static const std::vector<std::string>& openedUrls();

    /// Whether openURL would accept `url`; `reason` (if given) says why not.
    static bool isAllowedUrl(std::string_view url, std::string* reason = nullptr);

    // --- what the app calls ------------------------------------------------------------------
    /// The window's size in pixels (sizes below 1 become 1). Also the input service's screen
    /// size, so UI layout and ad layout agree.
    void setScreenSize(int width, int height);
    int width() const;
    int height() const;
    /// Pixels per CSS pixel and the screen's unsafe edges (see Input); kept in the input service
    /// beside the screen size, so the UI and the overlays agree.
    void setPixelRatio(float ratio);
    float pixelRatio() const;
    void setSafeInsets(const ScreenInsets& insets);
    ScreenInsets safeInsets() const;
    /// Whether the game can quit by itself: false in a browser (a page cannot close itself), so
    /// the menus hide their exit buttons there.
    void setCanQuit(bool can) { canQuit_ = can; }
    static bool canQuit();
    /// Off: addresses are only recorded even when a display is up (screenshot runs, bots).
    void setSystemOpen(bool on) { systemOpen_ = on; }
    void clearOpenedUrls() { opened_.clear(); }
    /// Called (from this service's frame step) after the screen size changed; gets (w, h).
    void addScreenListener(Callback<int, int> listener);

    bool open(std::string_view url); // openURL for this world

    void onInput(World& world) override;

private:
    bool shouldUseSystem() const;

    World& world_;
    int width_ = 1280, height_ = 720; // used while the world has no input service
    int seenWidth_ = 0, seenHeight_ = 0;
    bool systemOpen_ = true;
    bool canQuit_ = true;
    float pixelRatio_ = 1;    // used while the world has no input service
    ScreenInsets safeInsets_; // likewise
    std::vector<std::string> opened_;
    std::vector<Callback<int, int>> screenListeners_;
};

/// Adds the platform services a game world needs (Platform, PlatformOverlays, the three ad
/// network stand-ins, the game service, haptics without a motor). The game service keeps its file next to the world's
/// store (<save folder>/services.db); with a memory-only store it stays in memory. Call after
/// World::setStore and after the input service is installed. Adding twice adds nothing.
void installPlatform(World& world);

/// Applies a scenario's ad network settings, e.g. {"network": "video", "ready": false,
/// "result": "skipped"}. Keys: network (required: "admob"/"banner", "facebook"/"audience",
/// "video", or "all"), ready (bool), fill ("always", "never" or a rate 0..1), seed (integer),
/// loadDelay (seconds >= 0), showSeconds (seconds > 0), result ("failed", "skipped",
/// "finished"). Checks everything before changing anything; false with `error` set on a bad step.
bool configureAdNetwork(World& world, const nlohmann::json& request, std::string& error);

} // namespace engine
