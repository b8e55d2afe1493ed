#include "app/scenario_bridge.h"

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace app {

std::optional<std::string> clickButton(engine::World&, engine::GameObject& obj) {
    auto* button = obj.GetComponent<engine::Button>();
    if (!button) return "object '" + obj.path() + "' has no Button";
    engine::UiSystem::click(*button); // inactive or not interactable: a tap that does nothing
    return std::nullopt;
}

std::optional<std::string> uiText(const engine::GameObject& obj) {
    if (auto* t = obj.GetComponent<engine::Text>()) return t->text;
    return std::nullopt;
}

std::optional<std::string> deliverTrigger(engine::GameObject&, engine::GameObject&, bool) {
    return std::string("colliders are not available in this build");
}

std::optional<std::string> deliverCollision(engine::GameObject&, engine::GameObject&) {
    return std::string("colliders are not available in this build");
}

std::optional<std::string> setAdNetwork(engine::World&, const nlohmann::json&) {
    return std::string("no ad network stand-ins in this build");
}

} // namespace app
