#pragma once
// A headless world with the input and platform services, stepped in fixed frames, and a few
// helpers the platform tests share.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine_types.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/platform/audience_network.h"
#include "engine/platform/banner_ad_network.h"
#include "engine/platform/game_service.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/platform/video_ad_network.h"

namespace platform_test {

/// A component that records the SDK events it is handed; `total` counts calls on any instance,
/// so a call made on a destroyed one still shows.
struct EventSink : engine::Component {
    static constexpr engine::NoFields reflect{};
    static inline int total = 0;
    std::vector<std::string> events;
    void onEvent(const std::string& name, const std::string& message) {
        ++total;
        events.push_back(name + "|" + message);
    }
    void onSignal() {
        ++total;
        events.push_back("signal");
    }
    void onResult(engine::ShowResult r) {
        ++total;
        events.push_back("result " + std::to_string(static_cast<int>(r)));
    }
    static void registerOnce() { engine::Registry::get().addOnce<EventSink>("PlatformTestEventSink"); }
};

/// A world with the input and platform services (the current world while it lives).
class PlatformRig {
public:
    PlatformRig() {
        EventSink::registerOnce();
        EventSink::total = 0;
        engine::installInput(world);
        engine::installPlatform(world);
        world.makeCurrent();
        platform = world.service<engine::Platform>();
        overlays = world.service<engine::PlatformOverlays>();
        banner = world.service<engine::BannerAdNetwork>();
        audience = world.service<engine::AudienceNetwork>();
        video = world.service<engine::VideoAdNetwork>();
        games = world.service<engine::GameService>();
        platform->setScreenSize(1280, 720);
    }

    /// Runs frames of `dt` until `seconds` of real time have passed.
    void run(double seconds, float dt = 0.05f) {
        int frames = static_cast<int>(std::ceil(seconds / dt - 1e-6));
        for (int i = 0; i < frames; ++i) world.step(dt);
    }
    void frame() { world.step(0.02f); }

    EventSink& makeSink(const char* name = "Sink") {
        engine::GameObject& obj = world.createObject(name);
        return *obj.AddComponent<EventSink>();
    }
    /// Destroys the object at the end of the next frame, and runs that frame.
    void destroyNow(engine::Component& c) {
        world.destroy(c.gameObject());
        frame();
    }

    size_t countKind(engine::OverlayKind kind) const {
        size_t n = 0;
        for (const auto& o : overlays->items()) n += o.kind == kind;
        return n;
    }

    engine::World world;
    engine::Platform* platform = nullptr;
    engine::PlatformOverlays* overlays = nullptr;
    engine::BannerAdNetwork* banner = nullptr;
    engine::AudienceNetwork* audience = nullptr;
    engine::VideoAdNetwork* video = nullptr;
    engine::GameService* games = nullptr;
};

class PlatformWorld : public ::testing::Test, public PlatformRig {};

/// A fresh folder under the system temp dir, removed at scope end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skybus-platform-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace platform_test
