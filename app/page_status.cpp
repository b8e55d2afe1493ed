#include "app/page_status.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/touch_control.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/overlays.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "level/LostPanelCause.h"
#include "level/run_records.h"

namespace app {

namespace {

std::string pathOf(const engine::GameObject& go) {
    std::string path = go.name();
    for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

/// Saved values that show progress was made (and kept across a reload).
constexpr const char* kProgressKeys[] = {"vehicles", "coin", "unlockBoxSelect", "level", "Level", "Car", "SCORE"};

} // namespace

std::string pageStatus(engine::World& world, const PageView& view, long frame, bool background) {
    engine::Json s;
    s["scene"] = world.activeSceneName();
    s["frame"] = frame;
    s["time"] = world.time().time;
    s["timeScale"] = engine::Time::timeScale();
    s["background"] = background;
    s["pixelRatio"] = view.cssWidth > 0 ? static_cast<double>(view.pixelWidth) / view.cssWidth : 1.0;
    if (engine::GameObject* bus = world.findWithTag("Player")) {
        const engine::Vec3 p = bus->transform().position();
        s["player"] = {p.x, p.y, p.z};
        if (const auto* body = bus->GetComponent<engine::Rigidbody>())
            s["speed"] = engine::math::length(body->velocity());
    }
    // Why the level was lost (0 while it is not: 1 time, 2 crash, 3 hazard, 4 nurses).
    s["lossCause"] = LostPanelCause::cause;
    engine::Json saved = engine::Json::object();
    if (engine::Store* store = world.store())
        for (const char* key : kProgressKeys)
            if (store->HasKey(key)) saved[key] = store->GetInt(key);
    s["saved"] = saved;
    // The best runs kept: time (centiseconds), stars and the ghost's samples, by run.
    engine::Json records = engine::Json::object();
    if (world.store())
        for (const runs::RunId& id : runs::allRuns())
            if (const auto best = runs::bestTime(id))
                records[runs::runName(id)] = {{"time", std::lround(*best * 100)},
                                              {"stars", runs::bestStars(id)},
                                              {"ghost", runs::ghostSamples(id)}};
    s["records"] = records;

    engine::Json controls = engine::Json::array();
    if (auto* ui = world.service<engine::UiSystem>(); ui && view.pixelWidth > 0 && view.pixelHeight > 0) {
        const float sx = static_cast<float>(view.cssWidth) / static_cast<float>(view.pixelWidth);
        const float sy = static_cast<float>(view.cssHeight) / static_cast<float>(view.pixelHeight);
        ui->visit(world, [&](const engine::UiSystem::Node& n) {
            engine::Json c;
            if (auto* b = n.object.GetComponent<engine::Button>(); b && b->enabled()) {
                c["kind"] = "button";
                c["interactable"] = b->interactable;
            } else if (auto* t = n.object.GetComponent<engine::TouchControl>(); t && t->enabled()) {
                c["kind"] = "touch";
                c["control"] = t->control;
            } else if (auto* sl = n.object.GetComponent<engine::Slider>(); sl && sl->enabled()) {
                c["kind"] = "slider";
            } else {
                return;
            }
            const engine::Rect& r = n.layout.rect;
            c["path"] = pathOf(n.object);
            c["x"] = r.min.x * sx;
            c["y"] = (static_cast<float>(view.pixelHeight) - r.max.y) * sy;
            c["w"] = r.size().x * sx;
            c["h"] = r.size().y * sy;
            controls.push_back(std::move(c));
        });
    }
    s["controls"] = std::move(controls);

    // The platform's own screens over the game (ads, the leaderboard) and their close boxes.
    engine::Json overlays = engine::Json::array();
    if (auto* o = world.service<engine::PlatformOverlays>(); o && view.pixelWidth > 0 && view.pixelHeight > 0) {
        const float sx = static_cast<float>(view.cssWidth) / static_cast<float>(view.pixelWidth);
        const float sy = static_cast<float>(view.cssHeight) / static_cast<float>(view.pixelHeight);
        for (const engine::PlatformOverlay& item : o->items()) {
            engine::Json j;
            j["title"] = item.title;
            j["fullScreen"] = item.fullScreen();
            if (item.closable) {
                const engine::OverlayRect c = engine::PlatformOverlays::closeBox(item);
                j["close"] = {{"x", c.x * sx},
                              {"y", (static_cast<float>(view.pixelHeight) - c.y - c.h) * sy},
                              {"w", c.w * sx},
                              {"h", c.h * sy}};
            }
            overlays.push_back(std::move(j));
        }
    }
    s["overlays"] = std::move(overlays);
    return s.dump();
}

} // namespace app
