/*
 * On enable, builds the payout line from the static coin total and writes it to the Text on its
 * own object; an empty line keeps the existing text.
 */
#include "level/WonPanelReward.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"

std::string WonPanelReward::message(int paid) {
    if (paid <= 0) return {};
    return "Patient delivered  +" + std::to_string(paid) + " coins";
}

void WonPanelReward::OnEnable() {
    const std::string line = message(coins);
    if (line.empty()) return;
    if (engine::Text* text = gameObject().GetComponent<engine::Text>()) text->text = line;
}

void WonPanelReward::reflect(engine::TypeBuilder<WonPanelReward>& t) { t.staticField("coins", &WonPanelReward::coins); }
