#pragma once
// What the scenario runner needs from the UI and physics modules, kept in one place.

#include <optional>
#include <string>

#include "engine/core/world.h"

namespace app {

/// Taps the button on `obj`. Returns an error text when `obj` has no button; a tap on an inactive
/// or non-interactable button is not an error and does nothing.
std::optional<std::string> clickButton(engine::World& world, engine::GameObject& obj);
/// The text shown by a UI text on `obj`, or nullopt when it has none.
std::optional<std::string> uiText(const engine::GameObject& obj);
/// Delivers trigger enter/exit between a trigger object and another object's collider, as the
/// physics layer would; an error text when either lacks a collider.
std::optional<std::string> deliverTrigger(engine::GameObject& trigger, engine::GameObject& other, bool enter);
std::optional<std::string> deliverCollision(engine::GameObject& obj, engine::GameObject& other);
/// Sets a stand-in ad network's fill and rewarded outcome; an error text while none exists.
std::optional<std::string> setAdNetwork(engine::World& world, const nlohmann::json& request);
/// What the platform has on the screen, by kind ("banner", "nativeBanner", "interstitial",
/// "videoAd", "rewardedVideo", "leaderboard"): every kind is listed, an empty array while none of
/// it is up. Each overlay gives its source, title, screen rectangle [x, y, w, h] (pixels, origin
/// bottom-left), whether it is full screen, and a leaderboard its rows.
nlohmann::json overlaysState(engine::World& world);

} // namespace app
