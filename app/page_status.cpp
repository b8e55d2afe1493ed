/*
 * Gathers a snapshot of the running game into one JSON text, reading the world, its services, the
 * store and the run records afresh on each call and keeping nothing between calls. Services are
 * looked up one by one, and one that is absent leaves out its part or leaves its list empty.
 * Screen positions start in drawing-buffer pixels and are scaled to CSS pixels; control and
 * overlay rectangles are also flipped, because their y grows upwards from the bottom while the
 * page counts down from the top.
 */
#include "app/page_status.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/touch_control.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/platform/overlays.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "level/LostPanelCause.h"
#include "level/run_records.h"

namespace app {

namespace {

// Climbs the parents and puts each name in front, giving "Root/Panel/Button" for a button two
// levels down. Siblings that share a name get the same path, so a path need not be unique.
std::string pathOf(const engine::GameObject& go) {
    std::string path = go.name();
    for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

/// Saved values that show progress was made (and kept across a reload), and the settings and
/// purchases a page test changes and finds again after the browser was killed.
constexpr const char* kProgressKeys[] = {"vehicles",    "coin",   "unlockBoxSelect", "level",    "Level",
                                         "Car",         "Car2",   "SCORE",           "vehicle1", "ControlMode",
                                         "MusicVolume", "Shadows"};

} // namespace

// Readers must allow for missing keys: "safe", "player", "forward", "speed", "tilt" and "haptics"
// appear only when their source exists, while "saved", "records", "controls" and "overlays" are
// present even when empty. In "tilt" the lean is reported with steering off too, but the axis is
// then 0.
std::string pageStatus(engine::World& world, const PageView& view, long frame, bool background) {
    engine::Json s;
    s["scene"] = world.activeSceneName();
    s["frame"] = frame;
    s["time"] = world.time().time;
    s["timeScale"] = engine::Time::timeScale();
    s["background"] = background;
    s["pixelRatio"] = view.cssWidth > 0 ? static_cast<double>(view.pixelWidth) / view.cssWidth : 1.0;
    // The safe part of the screen, CSS pixels from the top-left (what a control must stay inside).
    if (const auto* in = world.service<engine::Input>(); in && view.pixelWidth > 0 && view.pixelHeight > 0) {
        // CSS pixels per buffer pixel, the inverse of pixelRatio. With a 1170-pixel buffer shown
        // 390 wide the factor is 1/3, so an inset of 141 pixels becomes 47.
        const double kx = static_cast<double>(view.cssWidth) / view.pixelWidth;
        const double ky = static_cast<double>(view.cssHeight) / view.pixelHeight;
        const engine::ScreenInsets& i = in->safeInsets();
        // The insets are distances from the screen's edges, so the top one serves as y directly
        // and needs no flip.
        s["safe"] = {{"x", i.left * kx},
                     {"y", i.top * ky},
                     {"w", (view.pixelWidth - i.left - i.right) * kx},
                     {"h", (view.pixelHeight - i.top - i.bottom) * ky}};
    }
    // Between levels there may be no object with this tag, and the position is then left out
    // rather than sent as zeros. The speed is the length of the velocity, so it is not negative in
    // reverse.
    if (engine::GameObject* bus = world.findWithTag("Player")) {
        const engine::Vec3 p = bus->transform().position();
        s["player"] = {p.x, p.y, p.z};
        const engine::Vec3 f = bus->transform().forward();
        s["forward"] = {f.x, f.y, f.z};
        if (const auto* body = bus->GetComponent<engine::Rigidbody>())
            s["speed"] = engine::math::length(body->velocity());
    }
    // Tilt steering (the device's lean, degrees, and the axis it gives) and the haptic pulses
    // the game asked for.
    if (const auto* in = world.service<engine::Input>())
        s["tilt"] = {{"on", in->tiltEnabled()},
                     {"reading", in->tilt().hasReading()},
                     {"lean", in->tilt().lean()},
                     {"axis", in->tiltEnabled() ? in->tilt().steer() : 0.0f}};
    if (const auto* h = world.service<engine::Haptics>())
        s["haptics"] = {{"coin", h->count(engine::HapticEvent::Coin)},
                        {"ring", h->count(engine::HapticEvent::Ring)},
                        {"boarding", h->count(engine::HapticEvent::Boarding)},
                        {"crash", h->count(engine::HapticEvent::Crash)},
                        {"felt", h->felt()}};
    // Why the level was lost (0 while it is not: 1 time, 2 crash, 3 hazard, 4 nurses).
    s["lossCause"] = LostPanelCause::cause;
    // Only keys the store holds are copied, so a value never saved can be told from a saved 0.
    // They are all read as integers.
    engine::Json saved = engine::Json::object();
    if (engine::Store* store = world.store())
        for (const char* key : kProgressKeys)
            if (store->HasKey(key)) saved[key] = store->GetInt(key);
    s["saved"] = saved;
    // The best runs kept: time (centiseconds), stars and the ghost's samples, by run.
    engine::Json records = engine::Json::object();
    // A run without a best time gets no entry at all, not one with zeros. Times are rounded to
    // whole centiseconds: 83.456 s is sent as 8346.
    if (world.store())
        for (const runs::RunId& id : runs::allRuns())
            if (const auto best = runs::bestTime(id))
                records[runs::runName(id)] = {{"time", std::lround(*best * 100)},
                                              {"stars", runs::bestStars(id)},
                                              {"ghost", runs::ghostSamples(id)}};
    s["records"] = records;

    // Created as an array so that a screen without controls gives an empty list.
    engine::Json controls = engine::Json::array();
    if (auto* ui = world.service<engine::UiSystem>(); ui && view.pixelWidth > 0 && view.pixelHeight > 0) {
        // Both sizes are integers, so they are cast before dividing; otherwise 390 / 1170 would be
        // 0 and every rectangle would collapse.
        const float sx = static_cast<float>(view.cssWidth) / static_cast<float>(view.pixelWidth);
        const float sy = static_cast<float>(view.cssHeight) / static_cast<float>(view.pixelHeight);
        ui->visit(world, [&](const engine::UiSystem::Node& n) {
            engine::Json c;
            // An object is listed once, under the first kind that matches and is enabled; a
            // disabled button can still be listed as a touch control or slider. A button that is
            // enabled but not interactable stays in the list with its flag false.
            if (auto* b = n.object.GetComponent<engine::Button>(); b && b->enabled()) {
                c["kind"] = "button";
                c["interactable"] = b->interactable;
            } else if (auto* t = n.object.GetComponent<engine::TouchControl>(); t && t->enabled()) {
                c["kind"] = "touch";
                c["control"] = t->control;
            } else if (auto* sl = n.object.GetComponent<engine::Slider>(); sl && sl->enabled()) {
                c["kind"] = "slider";
            } else {
                // Leaves the callback for this node only, before anything is added to the list.
                return;
            }
            const engine::Rect& r = n.layout.rect;
            c["path"] = pathOf(n.object);
            c["x"] = r.min.x * sx;
            // The top edge on the page is the rectangle's max.y. With a buffer 2532 high shown at
            // 844, a control from y 300 to 450 lands at (2532 - 450) / 3 = 694 and is 50 high.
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
            j["held"] = item.held; // held back: not on screen now
            // Here y is the lower edge and the height is given, so the top edge is y + h. In a
            // 1440-pixel buffer shown at 720, y 200 and h 100 give (1440 - 200 - 100) / 2 = 570.
            j["rect"] = {{"x", item.rect.x * sx},
                         {"y", (static_cast<float>(view.pixelHeight) - item.rect.y - item.rect.h) * sy},
                         {"w", item.rect.w * sx},
                         {"h", item.rect.h * sy}};
            // An overlay without a "close" entry cannot be closed by the player. The box is in the
            // same bottom-up pixels as the overlay and takes the same conversion.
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
