/*
 * Decides which addresses may be opened, hands accepted ones to SDL, and answers for the screen's
 * size, pixel ratio and insets. The static calls look up the current world's service through get()
 * and have a fallback for when there is none. Screen values are read from the input service if the
 * world has one, else from copies kept here, so the setters write to both. A resize is not
 * announced where it is set: onInput compares the size with the last one seen and then calls the
 * listeners. installPlatform builds the services in dependency order.
 */
#include "engine/platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/audience_network.h"
#include "engine/platform/banner_ad_network.h"
#include "engine/platform/game_service.h"
#include "engine/platform/haptics.h"
#include "engine/platform/overlays.h"
#include "engine/platform/video_ad_network.h"
#include "engine/store/store.h"

namespace engine {
namespace {

constexpr size_t kMaxUrlLength = 2048;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

/// Characters a page address may hold unencoded. This is the URI character set without the
/// sub-delimiters a store or privacy link never needs (! $ ' ( ) * ;), which are also the ones a
/// shell gives meaning to. '&' stays: query strings need it, and no shell ever sees the text.
bool allowedChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating zero of its string, so without the second test a NUL byte
    // inside an address would count as allowed.
    return std::strchr("-._~:/?#[]@&=+,%", c) != nullptr && c != '\0';
}

/// `url` fit for one log line: control and non-ASCII bytes as \xNN, long ones cut.
std::string printable(std::string_view url) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Unsigned, so that a byte such as 0xe9 gives the table indexes 14 and 9 instead of a negative
    // one. The backslash is escaped too (\x5c), which keeps a literal "\x41" in the address
    // distinct from an escaped byte. The cut counts input bytes, so the output can reach 800
    // characters plus the dots.
    for (unsigned char c : url.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    if (url.size() > 200) out += "...";
    return out;
}

} // namespace

bool Platform::isAllowedUrl(std::string_view url, std::string* reason) {
    // Returns false so that each check can return it directly. `reason` is written only on
    // refusal; an accepted address leaves it as it was.
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (url.empty()) return refuse("the address is empty");
    if (url.size() > kMaxUrlLength) return refuse("the address is too long");

    size_t rest = 0;
    bool web = false;
    if (startsWithNoCase(url, "https://")) {
        rest = 8;
        web = true;
    } else if (startsWithNoCase(url, "http://")) {
        rest = 7;
        web = true;
    } else if (startsWithNoCase(url, "market://")) {
        rest = 9;
    } else {
        return refuse("only http://, https:// and market:// addresses are opened");
    }

    for (size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        if (!allowedChar(c)) return refuse("the address holds a character that is not allowed in it");
        // Both digits must lie inside the address: "%41" at the very end passes, since i + 2 is
        // the last index, while a final "%4" makes i + 2 equal the size and is refused.
        if (c == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])))
            return refuse("the address holds a broken %-escape");
    }

    std::string_view tail = url.substr(rest);
    if (web) {
        std::string_view authority = tail.substr(0, tail.find_first_of("/?#"));
        if (authority.find('@') != std::string_view::npos) return refuse("the address names a user before its host");
        std::string_view host = authority.substr(0, authority.find(':'));
        if (host.empty()) return refuse("the address has no host");
    } else if (tail.empty()) {
        return refuse("the store address names nothing");
    }
    return true;
}

// --- the service -------------------------------------------------------------------------------

Platform::Platform(World& world) : world_(world) {
    // Starting from the current size keeps the first onInput from reporting a change that did not
    // happen.
    seenWidth_ = width();
    seenHeight_ = height();
}

Platform* Platform::get() {
    World* w = World::current();
    return w ? w->service<Platform>() : nullptr;
}

bool Platform::openURL(std::string_view url) {
    if (Platform* p = get()) return p->open(url);
    Debug::LogError("Platform: no platform service; not opening \"" + printable(url) + "\"");
    return false;
}

void Platform::quit() {
    // Without a platform service the world is asked directly, so quitting still works; without a
    // world the call does nothing.
    if (Platform* p = get()) {
        p->world_.requestQuit();
    } else if (World* w = World::current()) {
        w->requestQuit();
    }
}

int Platform::screenWidth() {
    const Platform* p = get();
    return p ? p->width() : Input::screenWidth();
}

int Platform::screenHeight() {
    const Platform* p = get();
    return p ? p->height() : Input::screenHeight();
}

ScreenOrientation Platform::orientation() {
    return screenWidth() >= screenHeight() ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
}

const std::vector<std::string>& Platform::openedUrls() {
    // Static, because the function returns a reference that must outlive the call. With a service
    // the reference is to its live list, which later opens extend.
    static const std::vector<std::string> none;
    const Platform* p = get();
    return p ? p->opened_ : none;
}

int Platform::width() const {
    // The input service is looked up on each call, so its size takes over as soon as one is
    // installed.
    const Input* in = world_.service<Input>();
    return in ? in->width() : width_;
}

int Platform::height() const {
    const Input* in = world_.service<Input>();
    return in ? in->height() : height_;
}

// Listeners hear of this at the next onInput. Several resizes between two steps make one call with
// the last size, and a resize that is undone in between makes none.
void Platform::setScreenSize(int w, int h) {
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    if (Input* in = world_.service<Input>()) in->setScreenSize(width_, height_);
}

void Platform::setPixelRatio(float ratio) {
    // The comparison is false for NaN as well, so that also becomes 0.5 in the copy kept here.
    pixelRatio_ = ratio >= 0.5f ? ratio : 0.5f;
    if (Input* in = world_.service<Input>()) in->setPixelRatio(ratio);
}

float Platform::pixelRatio() const {
    const Input* in = world_.service<Input>();
    return in ? in->pixelRatio() : pixelRatio_;
}

void Platform::setSafeInsets(const ScreenInsets& insets) {
    safeInsets_ = insets;
    if (Input* in = world_.service<Input>()) in->setSafeInsets(insets);
}

ScreenInsets Platform::safeInsets() const {
    const Input* in = world_.service<Input>();
    return in ? in->safeInsets() : safeInsets_;
}

bool Platform::canQuit() {
    const Platform* p = get();
    // True without a service, in step with quit(), which then goes to the world itself.
    return !p || p->canQuit_;
}

void Platform::addScreenListener(Callback<int, int> listener) { screenListeners_.push_back(std::move(listener)); }

bool Platform::shouldUseSystem() const {
    if (!systemOpen_ || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    // The offscreen and dummy drivers have no desktop to show a page on (screenshot runs).
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool Platform::open(std::string_view url) {
    std::string reason;
    if (!isAllowedUrl(url, &reason)) {
        Debug::LogError("Platform: refused to open \"" + printable(url) + "\": " + reason);
        return false;
    }
    // A string_view need not end in a zero, which SDL_OpenURL needs. The check above let no NUL
    // through, so c_str() carries the whole address.
    std::string address(url);
    // When the system is not to be used, the && skips SDL and the address is only recorded. A
    // failed SDL call returns before the recording. The address can be logged as it is here, since
    // the check left only printable ASCII in it.
    if (shouldUseSystem() && SDL_OpenURL(address.c_str()) != 0) {
        Debug::LogError("Platform: could not open \"" + address + "\": " + SDL_GetError());
        return false;
    }
    opened_.push_back(std::move(address));
    return true;
}

void Platform::onInput(World&) {
    int w = width(), h = height();
    if (w == seenWidth_ && h == seenHeight_) return;
    // Stored before the listeners run, so a resize made by one of them differs from the seen size
    // and is announced at the next step.
    seenWidth_ = w;
    seenHeight_ = h;
    // Dead listeners are dropped only here, when a change is about to be announced; until then
    // they stay in the list.
    std::erase_if(screenListeners_, [](const Callback<int, int>& l) { return !l.live(); });
    // By index, each one copied first: a listener may add another (which hears the next change),
    // and the list may grow under the call.
    for (size_t i = 0, n = screenListeners_.size(); i < n; ++i) {
        Callback<int, int> listener = screenListeners_[i];
        listener(w, h);
    }
}

// --- installation ------------------------------------------------------------------------------

void installPlatform(World& world) {
    // The Platform service stands for the whole set: if it is there, none of the others is added
    // either.
    if (world.service<Platform>()) return;
    // The order matters: the overlays take the platform by reference, and the ad networks and the
    // game service take the overlays.
    Platform& platform = world.addService(std::make_unique<Platform>(world));
    PlatformOverlays& overlays = world.addService(std::make_unique<PlatformOverlays>(world, platform));
    world.addService(std::make_unique<BannerAdNetwork>(world, overlays));
    world.addService(std::make_unique<AudienceNetwork>(world, overlays));
    world.addService(std::make_unique<VideoAdNetwork>(world, overlays));
    // Stays empty without a store or with one that has no path. A store at "saves/game.db" gives
    // "saves/services.db"; a bare "game.db" has an empty parent path and gives "services.db".
    std::string db;
    if (const Store* store = world.store(); store && !store->path().empty())
        db = (std::filesystem::path(store->path()).parent_path() / "services.db").string();
    world.addService(std::make_unique<GameService>(world, overlays, db));
    world.addService(std::make_unique<Haptics>());
}

} // namespace engine
