/*
 * Carries out single actions on a running world by direct calls (clicks, trigger and collision
 * messages, ad set-up) and reads back texts and overlays. The acting functions return nullopt on
 * success and an error text otherwise, while the string from uiText() is the answer itself.
 * Nothing is kept here between calls.
 */
#include "app/scenario_bridge.h"

#include <utility>
#include <vector>

#include "engine/core/json.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace app {

// Success means that a Button was found, not that the tap had an effect.
std::optional<std::string> clickButton(engine::World&, engine::GameObject& obj) {
    auto* button = obj.GetComponent<engine::Button>();
    if (!button) return "object '" + obj.path() + "' has no Button";
    engine::UiSystem::click(*button); // inactive or not interactable: a tap that does nothing
    return std::nullopt;
}

// An empty text comes back as an empty string; nullopt means the object has no Text of its own.
std::optional<std::string> uiText(const engine::GameObject& obj) {
    if (auto* t = obj.GetComponent<engine::Text>()) return t->text;
    return std::nullopt;
}

namespace {

/// The collider a step means by an object: its own, else the first one below it (a vehicle's
/// body collider often sits on a child). `wantTrigger` picks among them.
engine::Collider* colliderOf(engine::GameObject& obj, bool wantTrigger) {
    std::vector<engine::Collider*> all;
    obj.GetComponentsInChildren<engine::Collider>(all, true);
    for (engine::Collider* c : all)
        if (c->isTrigger() == wantTrigger) return c;
    // `wantTrigger` is a preference: an object with only solid colliders still gives its first one
    // when a trigger is asked for. Null means there is no collider at all.
    return all.empty() ? nullptr : all.front();
}

} // namespace

// Both colliders are looked up before anything is sent, so an error leaves the world untouched.
// Whether the two overlap, or an exit had an enter before it, is not checked here.
std::optional<std::string> deliverTrigger(engine::GameObject& trigger, engine::GameObject& other, bool enter) {
    engine::Collider* t = colliderOf(trigger, true);
    if (!t) return "object '" + trigger.path() + "' has no collider";
    engine::Collider* o = colliderOf(other, false);
    if (!o) return "object '" + other.path() + "' has no collider";
    if (enter) engine::Physics::SendTriggerEnter(*t, *o);
    else engine::Physics::SendTriggerExit(*t, *o);
    return std::nullopt;
}

// Prefers a solid collider on both sides, and sends only the enter message.
std::optional<std::string> deliverCollision(engine::GameObject& obj, engine::GameObject& other) {
    engine::Collider* a = colliderOf(obj, false);
    if (!a) return "object '" + obj.path() + "' has no collider";
    engine::Collider* b = colliderOf(other, false);
    if (!b) return "object '" + other.path() + "' has no collider";
    engine::Physics::SendCollisionEnter(*a, *b);
    return std::nullopt;
}

std::optional<std::string> setAdNetwork(engine::World& world, const nlohmann::json& request) {
    std::string error;
    if (!engine::configureAdNetwork(world, request, error)) return error;
    return std::nullopt;
}

nlohmann::json overlaysState(engine::World& world) {
    using engine::OverlayKind;
    static constexpr std::pair<OverlayKind, const char*> kKinds[] = {
        {OverlayKind::Banner, "banner"},
        {OverlayKind::NativeBanner, "nativeBanner"},
        {OverlayKind::Interstitial, "interstitial"},
        {OverlayKind::VideoAd, "videoAd"},
        {OverlayKind::RewardedVideo, "rewardedVideo"},
        {OverlayKind::Leaderboard, "leaderboard"},
    };
    nlohmann::json out = nlohmann::json::object();
    // Each kind gets its array first, so a kind with nothing showing reads as [] and not as a
    // missing key, even when the world has no overlay service.
    for (const auto& [kind, name] : kKinds) out[name] = nlohmann::json::array();
    const auto* overlays = world.service<engine::PlatformOverlays>();
    if (!overlays) return out;
    for (const engine::PlatformOverlay& o : overlays->items()) {
        // The pairs start with a string, so the JSON library builds an object from them; the four
        // numbers of "rect" become an array in the order x, y, w, h.
        nlohmann::json item = {{"source", o.source},
                               {"title", o.title},
                               {"rect", {o.rect.x, o.rect.y, o.rect.w, o.rect.h}},
                               {"fullScreen", o.fullScreen()}};
        if (o.kind == OverlayKind::Leaderboard) {
            nlohmann::json rows = nlohmann::json::array();
            for (const engine::LeaderboardRow& r : o.rows)
                rows.push_back({{"rank", r.rank}, {"player", r.player}, {"score", r.score}});
            item["rows"] = rows;
        }
        // Finds the kind's name in the table. Two banners give "banner" two items, in the order of
        // items(); a kind the table lacks would be left out.
        for (const auto& [kind, name] : kKinds)
            if (kind == o.kind) out[name].push_back(item);
    }
    return out;
}

} // namespace app
